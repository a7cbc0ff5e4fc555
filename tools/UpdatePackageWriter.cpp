#include "tools/UpdatePackageWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Platform/Crypto/Sha256.h"
#include "tools/Ed25519Signer.h"

namespace Tools {

namespace {

constexpr zip_uint32_t kRegularFileAttributes = (S_IFREG | 0644) << 16;

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

struct FileDigest {
    uint64_t size = 0;
    std::string sha256;
};

FileDigest DigestOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    Crypto::Sha256 sha;
    FileDigest digest;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        sha.Update(std::string_view(buffer.data(), got));
        digest.size += got;
    }
    if (in.bad()) throw std::runtime_error("cannot read " + file.string());
    digest.sha256 = sha.FinalHex();
    return digest;
}

[[noreturn]] void ZipFailure(zip_t* archive, const std::string& what) {
    throw std::runtime_error(what + ": " + zip_strerror(archive));
}

}  // namespace

void UpdatePackageWriter::AddFile(const std::string& name, const std::filesystem::path& source) {
    if (!IsPlainName(name)) throw std::invalid_argument("not a plain entry name: " + name);
    if (name == kManifestName || name == kSignatureName) {
        throw std::invalid_argument("the package writes " + name + " itself");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(source, error))) {
        throw std::invalid_argument("not a regular file: " + source.string());
    }
    if (!files_.emplace(name, source).second) throw std::invalid_argument("added twice: " + name);
}

void UpdatePackageWriter::AddFolder(const std::filesystem::path& root) {
    if (!std::filesystem::is_directory(root)) throw std::invalid_argument("not a folder: " + root.string());
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (item.is_directory() && !item.is_symlink()) continue;
        AddFile(item.path().lexically_relative(root).generic_string(), item.path());
    }
}

std::optional<std::filesystem::path> UpdatePackageWriter::SourceOf(const std::string& name) const {
    const auto found = files_.find(name);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::string UpdatePackageWriter::Manifest() const {
    std::string text = "{\"resourceVersion\":" + std::to_string(resourceVersion_) + ",\"files\":[";
    bool first = true;
    for (const auto& [name, source] : files_) {
        const FileDigest digest = DigestOf(source);
        if (!first) text += ',';
        first = false;
        text += "{\"name\":";
        AppendJsonString(text, name);
        text += ",\"size\":" + std::to_string(digest.size) + ",\"sha256\":\"" + digest.sha256 + "\"}";
    }
    text += "]}\n";
    return text;
}

void UpdatePackageWriter::Write(const std::filesystem::path& output, const Ed25519Signer& signer) const {
    const std::string manifest = Manifest();
    const std::vector<uint8_t> signature =
        signer.Sign({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()});

    int error = 0;
    zip_t* archive = zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string reason = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw std::runtime_error("cannot create " + output.string() + ": " + reason);
    }
    try {
        const auto add = [&](const std::string& name, zip_source_t* source) {
            if (source == nullptr) ZipFailure(archive, "cannot read the data of " + name);
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                ZipFailure(archive, "cannot add " + name);
            }
            if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 kRegularFileAttributes) != 0) {
                ZipFailure(archive, "cannot set the attributes of " + name);
            }
        };
        // The buffers outlive zip_close, which reads them.
        add(kManifestName, zip_source_buffer(archive, manifest.data(), manifest.size(), 0));
        add(kSignatureName, zip_source_buffer(archive, signature.data(), signature.size(), 0));
        for (const auto& [name, source] : files_) add(name, zip_source_file(archive, source.c_str(), 0, -1));
        if (zip_close(archive) != 0) ZipFailure(archive, "cannot write " + output.string());
    } catch (...) {
        zip_discard(archive);
        throw;
    }
}

}  // namespace Tools
