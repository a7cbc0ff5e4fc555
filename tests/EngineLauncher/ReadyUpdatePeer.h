#pragma once

// Drives the update stage of the launcher component (the size prompt, the download's progress,
// failure handling) for tests, on the launcher's own UpdateFlow and its road. The size prompt
// takes the version, package name and size as the version lookup hands them over; no document or
// package is handed in here (the unpack stage is the launcher's public RunCompressPackage).
// Befriended by `ready`.

#include <cstdint>
#include <string>

#include "EngineLauncher/ready.h"

class ReadyUpdatePeer {
public:
    explicit ReadyUpdatePeer(ready& r) : r_(r) {}

    void OnNewVersionCheckUpdate(int version, const std::string& name, int size) {
        r_.flow_.OnNewVersionCheckUpdate(version, name, size);
    }
    void CheckUpdateResFail() { r_.flow_.CheckUpdateResFail(); }
    // The download's progress as the client reports it, with the update at its download step.
    void ReportDownload(int64_t received, int64_t total) {
        r_.flow_.road().Download();
        r_.OnNewVersionPointDownSync(received, total);
    }
    // The download over: the update moves on to its unpack step.
    void EndDownload() { r_.flow_.road().Unpack(); }
    int nResFailCount() const { return r_.flow_.failCount(); }
    int Fragments() const { return r_.UpdateState().fragments; }

private:
    ready& r_;
};
