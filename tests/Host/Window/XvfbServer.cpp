/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start blocks until
 * the child has written a whole line, and changes DISPLAY only after that. On failure it calls
 * Stop, which ends and reaps the child. Stop reads two signs of what there is to undo: mPid above
 * zero means a child, a non-empty mDisplay means a changed DISPLAY.
 */
#include "tests/Host/Window/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace TestSupport {

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Installed() { return access(kBinary, X_OK) == 0; }

bool XvfbServer::Start(std::string* problem) {
    if (!Installed()) {
        *problem = std::string(kBinary) + " is not installed (Debian package xvfb)";
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *problem = "no pipe for Xvfb";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        *problem = "cannot fork for Xvfb";
        return false;
    }
    if (pid == 0) {
        // The server writes the display number it chose to descriptor 3 once it accepts clients.
        dup2(fds[1], 3);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execl(kBinary, "Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the atexit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent has to drop its write end, or a child that dies early would not show up as end of
    // file and poll would wait out its limit.
    close(fds[1]);
    mPid = pid;
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    // Read until the newline that ends the number, or until the server gives up or the limit passes.
    while (number.empty() || number.back() != '\n') {
        const int ready = poll(&waiting, 1, kStartLimitSeconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        Stop();
        *problem = "Xvfb did not report its display";
        return false;
    }
    // The bytes "99\n" become ":99".
    number.pop_back();
    mDisplay = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) {
        mHadDisplay = true;
        mPreviousDisplay = previous;
    }
    setenv("DISPLAY", mDisplay.c_str(), 1);
    return true;
}

void XvfbServer::Stop() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        mPid = -1;
    }
    // Empty after a failed start or an earlier Stop, so DISPLAY is then left alone.
    if (!mDisplay.empty()) {
        if (mHadDisplay) {
            setenv("DISPLAY", mPreviousDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        mDisplay.clear();
    }
}

}  // namespace TestSupport
