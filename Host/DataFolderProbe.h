#pragma once

// Whether the persistent-data folder can take the launcher's writes, found before the boot:
// a small file is written there in full, flushed and removed. A read-only folder, a full file
// system or a file-size limit then gives one line with the system's reason, instead of a failure
// in every writer later on (the preferences, the analytics file, the download).
//
//   if (std::optional<std::string> problem = Host::DataFolderProbe::Problem(folder)) fail(*problem);
//
// The folder is created when it is missing, as the launcher would. Main thread, after the
// folder's lock is held (the probe's name is then the host's alone).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Host {

class DataFolderProbe {
public:
    static constexpr std::string_view kFileName = ".launcher.probe";
    // Room for the preferences and the first analytics lines.
    static constexpr size_t kProbeBytes = 64 * 1024;

    DataFolderProbe() = delete;

    // nullopt when the folder takes the probe; else what failed, with the path and the system's
    // words ("cannot write /data/.launcher.probe: No space left on device").
    static std::optional<std::string> Problem(const std::filesystem::path& folder);
};

}  // namespace Host
