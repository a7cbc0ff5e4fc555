/*
 * Serves packed files from a zip archive through an index built once. The constructor opens the
 * archive and maps the normalized path of each accepted entry, taken below the chosen folder, to
 * its zip index. Exists and Read join their components into the same spelling and look there, so
 * an entry left out of the index is absent to both. Entry data is unpacked only in Read, which
 * needs the archive to stay open until the destructor.
 */
#include "Platform/StreamingAssets/ZipRoot.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>

#include "Platform/StreamingAssets/ReaderError.h"
#include "Platform/StreamingAssets/RelativePath.h"

namespace StreamingAssets {

namespace {

// A unix link or special file stored in the archive: never read as a packed file.
bool IsSpecialEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return false;
    // The upper 16 bits hold the unix mode: 0xA1FF0000 gives 0xA1FF, octal 120777, a symbolic
    // link. A mode without type bits counts as an ordinary file.
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return (mode & S_IFMT) != 0 && !S_ISREG(mode);
}

}  // namespace

ZipRoot::ZipRoot(const std::string& archive, const std::string& folder) {
    int code = 0;
    archive_ = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive_ == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied into a string before zip_error_fini releases the error's own text.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ReaderError("streaming assets: cannot open the archive " + archive + ": " + reason);
    }
    // The trailing slash keeps the folder "assets" from matching "assets2/x"; "assets/clr/eg1.bin"
    // is indexed as "clr/eg1.bin".
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        if (raw == nullptr) continue;
        const std::string_view name(raw);
        if (name.empty() || name.back() == '/' || IsSpecialEntry(archive_, index)) continue;
        auto checked = RelativePath::Normalize(name);
        if (!checked || checked->compare(0, prefix.size(), prefix) != 0) continue;
        std::string below = checked->substr(prefix.size());
        if (below.empty()) continue;
        entries_.emplace(std::move(below), index);
    }
}

ZipRoot::~ZipRoot() {
    // zip_discard closes the archive without trying to write anything back, which suits one opened
    // read-only.
    if (archive_ != nullptr) zip_discard(archive_);
}

std::string ZipRoot::Join(const std::vector<std::string>& components) {
    std::string path;
    for (const auto& component : components) {
        if (!path.empty()) path += '/';
        path += component;
    }
    return path;
}

bool ZipRoot::Exists(const std::vector<std::string>& components) const {
    return entries_.count(Join(components)) != 0;
}

std::optional<std::vector<uint8_t>> ZipRoot::Read(const std::vector<std::string>& components) const {
    const std::string path = Join(components);
    const auto found = entries_.find(path);
    if (found == entries_.end()) return std::nullopt;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive_, found->second, 0, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0) {
        throw ReaderError("streaming assets: cannot read " + path + ": " + zip_strerror(archive_));
    }
    zip_file_t* entry = zip_fopen_index(archive_, found->second, 0);
    if (entry == nullptr) {
        throw ReaderError("streaming assets: cannot read " + path + ": " + zip_strerror(archive_));
    }
    std::vector<uint8_t> bytes;
    // The declared size is only a hint: reserve no more than a few buffers ahead of the data.
    bytes.reserve(static_cast<size_t>(std::min<zip_uint64_t>(info.size, 16u << 20)));
    uint8_t buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // The text belongs to the entry, so it is copied before zip_fclose.
            const std::string reason = zip_file_strerror(entry);
            zip_fclose(entry);
            throw ReaderError("streaming assets: cannot read " + path + ": " + reason);
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        // With a declared size of 100000, two full reads of 65536 bytes give 131072 and the loop
        // stops, so data running past its declared size is not unpacked to the end; the check
        // below then raises. Data that ends early fails the same check.
        if (bytes.size() > info.size) break;
    }
    zip_fclose(entry);
    if (bytes.size() != info.size) {
        throw ReaderError("streaming assets: cannot read " + path + ": the entry's size does not match");
    }
    return bytes;
}

}  // namespace StreamingAssets
