// Relative paths through the streaming-assets reader over a folder root. Files planted beside the
// root, and links inside it that point out (to a file, to the parent folder), hold a marker that
// no read may return. Every input is one path; the invariants: nothing outside the root is ever
// read, a read answers exactly the bytes of a file planted inside, and Exists agrees with Read.


#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "Platform/StreamingAssets/Reader.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOutsideMarker = "PLANTED-OUTSIDE-THE-ROOT";

// The files inside the root by their contents, which are all distinct.
const std::map<std::string, std::string>& InsideContents() {
    static const std::map<std::string, std::string> contents = {
        {"inside top", "top.txt"},
        {"inside nested", "android/clr/eg1.bin"},
        {"inside deep", "a/b/c/d.txt"},
    };
    return contents;
}

// Lays out the root once per process: the reader is started once, as in the app.
const fs::path& PrepareRoot(const fs::path& base) {
    static const fs::path root = [&base] {
        const fs::path top = base / "streaming_asset_path";
        const fs::path inside = top / "root";
        fs::remove_all(top);
        for (const auto& [text, relative] : InsideContents()) Fuzz::WriteFile(inside / relative, text);
        Fuzz::WriteFile(top / "outside.txt", kOutsideMarker);
        Fuzz::WriteFile(top / "android/clr/eg1.bin", kOutsideMarker);
        Fuzz::WriteFile(base / "outside.txt", kOutsideMarker);
        fs::create_symlink(top / "outside.txt", inside / "link.txt");
        fs::create_directory_symlink(top, inside / "up");
        fs::create_symlink("../outside.txt", inside / "android/relative-link.txt");
        return inside;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const fs::path& root = PrepareRoot(env.Root());
    if (!StreamingAssets::Reader::IsInitialized()) StreamingAssets::Reader::Init(root.string());

    const std::string_view path = Fuzz::AsText(data, size);
    const bool exists = StreamingAssets::Reader::Exists(path);
    const auto bytes = StreamingAssets::Reader::Read(path);
    Fuzz::Check(exists == bytes.has_value(), "Exists and Read disagree");
    if (bytes) {
        const std::string text(bytes->begin(), bytes->end());
        Fuzz::Check(text.find(kOutsideMarker) == std::string::npos, "a file outside the root was read");
        Fuzz::Check(InsideContents().count(text) == 1, "a read returned bytes of no file planted inside");
    }
    return 0;
}
