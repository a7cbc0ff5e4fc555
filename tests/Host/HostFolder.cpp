/*
 * Builds a throwaway directory tree that a launcher host can run in, and removes it when the
 * object goes. The constructor writes the fixed files and fills a settings document that stays in
 * memory. Tests change that document first and then put it on disk with WriteSettings, so later
 * changes need another write.
 */
#include "tests/Host/HostFolder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace TestSupport {

HostFolder::HostFolder() {
    // The process id separates test programs running in parallel and the counter separates folders
    // within one program: process 4242 gets names ending in "-4242-0", then "-4242-1".
    static std::atomic<int> counter{0};
    root = std::filesystem::temp_directory_path() /
           ("launcher-host-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a run that died early may have left a folder of this name with
    // stale files.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "streaming");
    WriteFile("resources/UIString.txt", kStrings);
    WriteFile("resources/Version.txt", "ResVersion=" + std::to_string(kResVersion) + "\n");
    WriteFile("resources/VelkinSDKSettings.json",
              R"({"GameId":"host-test","PublishableKey":"pk-host-test","Endpoint":"https://api.invalid"})");
    WriteFile("ca.pem", "");
    settings = {
        {"app",
         {{"version", kAppVersion},
          {"platform", 100},
          {"language", "English"},
          {"reachability", "wifi"},
          {"screen", {{"width", 1280}, {"height", 720}}}}},
        {"folders",
         {{"persistentData", "data"}, {"streamingAssets", "streaming"}, {"resources", "resources"}}},
        {"urls",
         {{"conf", "https://127.0.0.1:1/clientCfg/{0}"},
          {"confChannel", "https://127.0.0.1:1/clientCfg/{0}{1}"},
          {"update", "https://127.0.0.1:1/Res"}}},
        {"caBundle", "ca.pem"},
        {"cipher", {{"key", "0123456789abcdef"}, {"iv", "fedcba9876543210"}}},
        {"packagePublicKey", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="},
        {"timeZone", "Asia/Shanghai"},
        {"culture", "zh-CN"},
        {"java",
         {{"channel", "main"}, {"variant", "standard"}, {"distro", "huawei"}, {"features", {"QUIT"}}}},
    };
}

HostFolder::~HostFolder() {
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void HostFolder::PackSampleGame() const {
    std::filesystem::create_directories(root / "streaming/android/clr");
    for (const char* name : {"tp1.bin", "eg1.bin"}) {
        std::filesystem::copy_file(std::filesystem::path(GAME_PACKAGE_DIR) / name,
                                   root / "streaming/android/clr" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

void HostFolder::WriteFile(const std::string& relativePath, const std::string& contents) const {
    std::filesystem::path path = root / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::filesystem::path HostFolder::WriteSettings() const {
    WriteFile("settings.json", settings.dump(2));
    return root / "settings.json";
}

std::string HostFolder::Read(const std::string& relativePath) const {
    std::ifstream in(root / relativePath, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace TestSupport
