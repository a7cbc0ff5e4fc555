#pragma once

// The process-wide reader of the files packed in the app. It is started once per process with
// the app's streaming-assets path, which names one of:
//   - a folder:                        "/data/app/assets"
//   - a zip archive:                   "/data/app/assets.zip"
//   - a folder inside a zip archive:   "/data/app/base.apk!/assets"
// after which files are found by relative path ("android/clr/eg1.bin").
//
//   StreamingAssets::Reader::Init(Engine::Application::streamingAssetsPath());
//   if (auto bytes = StreamingAssets::Reader::Read("android/clr/tp1.bin")) { ... }
//
// A relative path never leaves the root: RelativePath refuses absolute paths, ".." components,
// backslashes and control characters, and a folder root follows no link (see FolderRoot). A
// refused path reads as absent. The reader keeps no engine dependency, so its state is reset by
// whoever links it with the engine (the launcher registers ResetForTests with the engine's reset
// registry). Main thread only, like every caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StreamingAssets {

class Reader {
public:
    Reader() = delete;

    // Opens the root. The first call that succeeds fixes the root for the process; later calls
    // change nothing and answer false. Raises ReaderError when the path names no folder or
    // archive, or the archive is not a consistent zip; the reader then stays unstarted.
    static bool Init(const std::string& streamingAssetsPath);
    static bool IsInitialized();

    // A regular file at the relative path; false before Init and for a refused path.
    static bool Exists(std::string_view relativePath);
    // All bytes of that file; nullopt when it is absent, before Init and for a refused path.
    // Raises ReaderError when the file is there but cannot be read whole.
    static std::optional<std::vector<uint8_t>> Read(std::string_view relativePath);

    // Closes the root: the reader is unstarted again, as in a fresh process.
    static void ResetForTests();
};

}  // namespace StreamingAssets
