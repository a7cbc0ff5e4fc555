#pragma once

// Drives the update stage of the launcher component (download, unpack, failure handling) for
// tests, on the launcher's own UpdateFlow and its road. Befriended by `ready`.

#include <cstdint>
#include <string>

#include "EngineLauncher/ready.h"

class ReadyUpdatePeer {
public:
    explicit ReadyUpdatePeer(ready& r) : r_(r) {}

    void OnNewVersionCheckUpdate(int version, const std::string& name, int size) {
        r_.flow_.OnNewVersionCheckUpdate(version, name, size);
    }
    // The unpack stage for a package already in the download folder, run on the launcher.
    void RunCompressPackage(int version, const std::string& path) {
        r_.RunCompressPackage(version, path);
    }
    void CheckUpdateResFail() { r_.flow_.CheckUpdateResFail(); }
    // The download step for a package the version list named, without the size prompt.
    void RunDownloadUpdateRes(int version, const std::string& name, int size) {
        r_.flow_.road().Ask({version, name, size, {}, {}});
        r_.RunDownloadUpdateRes();
    }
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
