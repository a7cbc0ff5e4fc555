#pragma once

// Where the game load takes its files from: the version folder first, then the app's packed
// files (streaming assets), then the Java side's "LoadFile". A file from the version folder came
// with an update package, and since these bytes run as code it is used only when the newest
// kept manifest that verifies with the package key vouches for it (AppliedManifests); a file
// that fails the check is refused, and the app's own copies are not tried in its place, so that
// the load can tell a refused file (repair) from a missing one.
//
//   GameFiles::File file = GameFiles::Read("android/clr/eg1.bin", persistentDataPath);
//   if (file.refused) offerRepair(); else if (!file.bytes) reportMissing();
//
// Main thread (the Java call).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class GameFiles {
public:
    GameFiles() = delete;

    struct File {
        std::optional<std::vector<uint8_t>> bytes;
        // Found in the version folder but unreadable or not vouched for (logged why).
        bool refused = false;
    };

    static File Read(const std::string& path, const std::string& persistentDataPath);

    // A file below `folder` by an accepted relative path; absent when the folder or the file is
    // not there. Links below the folder are never followed, so a planted link reads as absent.
    // Raises StreamingAssets::ReaderError when the file is there but cannot be read whole.
    static std::optional<std::vector<uint8_t>> ReadBelow(const std::filesystem::path& folder,
                                                         const std::vector<std::string>& components);

    // The Java side's "LoadFile" for a relative path; absent when the call fails or the path
    // would leave the app's files.
    static std::optional<std::vector<uint8_t>> LoadDataFile(const std::string& path);
};
