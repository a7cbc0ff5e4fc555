#pragma once

// The download step of an update: the package streamed from its URL into its file in the
// download folder, in fragments of 1 MiB, each appended by open, append and close (so a write
// failure is seen at once and nothing stays open between frames), with the cache off. A file an
// interrupted download left behind is removed first. Before the package counts as downloaded,
// the bytes received must equal the Content-Length (when the server sends one) and the version
// list's size. Every failure is logged with its own line, removes the partial file and runs the
// failure handler once.
//
//   PackageDownload::Start(job, launcher, {.progress = ..., .fragmentWritten = ...,
//                                          .done = ..., .failed = ...});
//
// The handlers run later, on the main thread, at the network phase of a frame; none runs once
// the request's owner is gone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "EngineLauncher/UpdateJob.h"
#include "Platform/Engine/MonoBehaviour.h"

class PackageDownload {
public:
    PackageDownload() = delete;

    static constexpr size_t kFragmentSize = 1048576;

    struct Handlers {
        std::function<void(int64_t received, int64_t total)> progress;
        std::function<void()> fragmentWritten;
        // The package is whole, at job.path.
        std::function<void()> done;
        std::function<void()> failed;
    };

    static void Start(const UpdateJob& job, Engine::MonoBehaviour* owner, Handlers handlers);

    // A Content-Length header's value: decimal digits only; absent otherwise.
    static std::optional<int64_t> AnnouncedLength(std::string_view header);
};
