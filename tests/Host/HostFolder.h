#pragma once

// A temporary folder laid out as a host installation: resources (the UI strings, the built-in
// version), packed files (the sample game from the build tree), a persistent-data folder, a CA
// bundle, and the settings document that names them all, as JSON to change and write.
//
//   TestSupport::HostFolder folder;
//   folder.settings["app"]["platform"] = 700;
//   folder.WriteSettings();                       // folder.root / "settings.json"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace TestSupport {

class HostFolder {
public:
    // The app version and the built-in resource version of the folder's app.
    static constexpr char kAppVersion[] = "1.2.3";
    static constexpr int kResVersion = 1003;
    // The UI strings the host's runs show.
    static constexpr char kStrings[] =
        "Yes_3=Yes\nQuit_3=Quit\nNoUpdate_3=Later\nRefresh_3=Retry\nLoadConfFail_3=No configuration\n"
        "LoadResFail_3=Could not load\nUpdateResFail_3=Update failed\nUpdateResSizeTip_3=Download {0:F2} "
        "MB?\n"
        "UpdateResDownSync_3=Downloading {0:F1}%\nUpdateResCompress_3=Unpacking\nFixClient_3=Repair\n";

    HostFolder();
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    // Copies the packed sample game into the packed files.
    void PackSampleGame() const;
    void WriteFile(const std::string& relativePath, const std::string& contents) const;
    // Writes `settings` as root / "settings.json" and returns that path.
    std::filesystem::path WriteSettings() const;
    std::string Read(const std::string& relativePath) const;

    std::filesystem::path root;
    nlohmann::ordered_json settings;
};

}  // namespace TestSupport
