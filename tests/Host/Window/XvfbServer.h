#pragma once

// A private X server for window tests: Xvfb on a display number it picks itself, stopped when
// the object goes. The test process's DISPLAY points at it while it runs.
//
//   TestSupport::XvfbServer xvfb;
//   std::string problem;
//   if (!xvfb.Start(&problem)) GTEST_SKIP() << problem;
//
// Waiting for the server is the one wait on the real clock, bounded by `kStartLimitSeconds`.

#include <sys/types.h>

#include <string>

namespace TestSupport {

class XvfbServer {
public:
    static constexpr int kStartLimitSeconds = 20;
    static constexpr const char* kBinary = "/usr/bin/Xvfb";

    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Installed();
    // Starts a 1280x720x24 screen and sets DISPLAY; false with the reason when it cannot.
    bool Start(std::string* problem);
    void Stop();
    // ":N" while running.
    const std::string& display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
    std::string mPreviousDisplay;
    bool mHadDisplay = false;
};

}  // namespace TestSupport
