// Request paths from the demo content host's clients mapped to a file of the content tree.
// Whatever the path, the file chosen lies below the tree (not through "..", backslashes,
// encoded or empty components, or links that point out), and the mapping never raises.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Host/DemoContentHost.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::string_view kOutsideText = "outside-the-content-tree";

void PlantFiles(const std::filesystem::path& root) {
    const std::filesystem::path content = root / "content";
    Fuzz::WriteFile(content / "clientCfg" / "700android", R"({"code":0})");
    Fuzz::WriteFile(content / "Res" / "android" / "1.0.0" / "MaxResVersion.txt", "demo,1001");
    Fuzz::WriteFile(root / "outside" / "secret.txt", kOutsideText);
    // A sibling whose name starts like the tree's, for prefix comparisons.
    Fuzz::WriteFile(root / "content-sibling" / "secret.txt", kOutsideText);
    std::error_code ignored;
    std::filesystem::create_symlink(root / "outside" / "secret.txt", content / "linked.txt", ignored);
    std::filesystem::create_directory_symlink(root / "outside", content / "out", ignored);
    std::filesystem::create_directory_symlink(root / "content-sibling", content / "sibling", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = Fuzz::FuzzEnvironment::Once().Root() / "content-request-path";
        PlantFiles(folder);
        return folder;
    }();
    const std::string path(Fuzz::AsText(data, size));
    const std::optional<std::filesystem::path> file = Host::DemoContentHost::ContentFile(root / "content", path);
    if (!file) return 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) return 0;
    std::ifstream in(*file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Fuzz::Check(text != kOutsideText, "a request path reached a file outside the content tree");
    return 0;
}
