// The packaging tool for update packages.
//
//   make_update_package keygen [--force] PRIVATE_KEY_FILE PUBLIC_KEY_FILE
//       makes a new Ed25519 key pair: the private key as PEM (mode 0600), the public key as the
//       Base64 text of its 32 raw bytes (the launcher's setting), which is also printed. An
//       existing key file is never replaced unless --force is given: packages signed with the
//       old key would no longer verify.
//   make_update_package pack [--app-version APP] PRIVATE_KEY_FILE RESOURCE_VERSION OUTPUT SOURCE...
//       writes the signed package OUTPUT; each SOURCE is a folder (every file below it, named
//       by its relative path) or NAME=FILE (one file under the entry name NAME). The package's
//       "Update.ver" ("<app version>,<resource version>") must name RESOURCE_VERSION (and APP
//       when given), since the launcher refuses an unpack whose Update.ver falls short; without
//       one among the sources, --app-version writes "APP,RESOURCE_VERSION" into the package.
//
// Exit status 0 on success, 1 on a failure (the reason on standard error), 2 on bad usage.

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Ed25519Signer.h"
#include "tools/UpdatePackageWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: make_update_package keygen [--force] PRIVATE_KEY_FILE PUBLIC_KEY_FILE\n"
    "       make_update_package pack [--app-version APP] PRIVATE_KEY_FILE RESOURCE_VERSION OUTPUT SOURCE...\n"
    "       (SOURCE: a folder, or NAME=FILE; the package's Update.ver must name RESOURCE_VERSION,\n"
    "        or --app-version writes one)\n";

constexpr const char* kUpdateVerName = "Update.ver";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int KeyGen(std::vector<std::string> args) {
    bool force = false;
    if (!args.empty() && args.front() == "--force") {
        force = true;
        args.erase(args.begin());
    }
    if (args.size() != 2) return Usage();
    if (!force) {
        for (const std::string& file : args) {
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
                std::fprintf(stderr,
                             "make_update_package: %s exists; give --force to replace the key pair "
                             "(packages signed with the old key will no longer verify)\n",
                             file.c_str());
                return 1;
            }
        }
    }
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
    key.SavePrivateKey(args[0]);
    const std::string publicKey = key.PublicKeyBase64();
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out << publicKey << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot write the public key file " + args[1]);
    std::printf("%s\n", publicKey.c_str());
    return 0;
}

// The resource version an Update.ver text names ("<app version>,<resource version>", as the
// launcher reads it), with its app version; nullopt when the text is not of that form.
std::optional<std::pair<std::string, int64_t>> ReadUpdateVer(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos || comma == 0) return std::nullopt;
    int64_t version = 0;
    const char* begin = text.data() + comma + 1;
    const char* stop = text.data() + text.size();
    const auto [end, error] = std::from_chars(begin, stop, version);
    if (error != std::errc() || end != stop || begin == stop) return std::nullopt;
    return std::pair{text.substr(0, comma), version};
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of its own, removed when the pack is over.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& contents) {
        std::string pattern = (std::filesystem::temp_directory_path() / "make_update_package-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot make a temporary file: " + std::string(std::strerror(errno)));
        ::close(fd);
        path_ = pattern;
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << contents;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + path_.string());
    }
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

int Pack(std::vector<std::string> args) {
    std::optional<std::string> appVersion;
    if (!args.empty() && args.front() == "--app-version") {
        if (args.size() < 2 || args[1].empty() || args[1].find(',') != std::string::npos) return Usage();
        appVersion = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 4) return Usage();
    int64_t version = 0;
    const std::string& text = args[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (error != std::errc() || end != text.data() + text.size() || version < 0) {
        std::fprintf(stderr, "make_update_package: not a resource version: %s\n", text.c_str());
        return 2;
    }
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::LoadPrivateKey(args[0]);
    Tools::UpdatePackageWriter writer(version);
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& source = args[i];
        const size_t equals = source.find('=');
        if (equals != std::string::npos) {
            writer.AddFile(source.substr(0, equals), source.substr(equals + 1));
        } else {
            writer.AddFolder(source);
        }
    }
    std::optional<TemporaryFile> written;
    if (const std::optional<std::filesystem::path> source = writer.SourceOf(kUpdateVerName)) {
        const auto named = ReadUpdateVer(ReadText(*source));
        if (!named) {
            std::fprintf(stderr, "make_update_package: %s is not \"<app version>,<resource version>\"\n",
                         source->c_str());
            return 1;
        }
        if (named->second != version) {
            std::fprintf(stderr,
                         "make_update_package: %s names resource version %lld, not %lld: the launcher would "
                         "refuse the unpack\n",
                         source->c_str(), static_cast<long long>(named->second), static_cast<long long>(version));
            return 1;
        }
        if (appVersion && named->first != *appVersion) {
            std::fprintf(stderr, "make_update_package: %s names app version %s, not %s\n", source->c_str(),
                         named->first.c_str(), appVersion->c_str());
            return 1;
        }
    } else if (appVersion) {
        written.emplace(*appVersion + "," + std::to_string(version));
        writer.AddFile(kUpdateVerName, written->path());
    } else {
        std::fprintf(stderr,
                     "make_update_package: the package holds no Update.ver; give --app-version APP to write "
                     "\"APP,%lld\" (the launcher refuses an unpack without it)\n",
                     static_cast<long long>(version));
        return 1;
    }
    writer.Write(args[2], key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string_view command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "keygen") return KeyGen(args);
        if (command == "pack") return Pack(args);
        return Usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_update_package: %s\n", error.what());
        return 1;
    }
}
