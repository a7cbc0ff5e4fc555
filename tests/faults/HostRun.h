#pragma once

// One run of the host program as a child process, with the faults a trial puts on it: the
// fault library preloaded with its environment, a file-size limit (with SIGXFSZ ignored, so a
// write past it fails with EFBIG), and a SIGKILL from outside once its output holds a text.
//
//   Faults::HostRun run;
//   run.program = hostProgram; run.arguments = {"--settings", file, "--headless", "--auto"};
//   run.folder = trialFolder; run.name = "fault";
//   run.environment = {{"LD_PRELOAD", library}, {"FAULT_ROOT", data}};
//   run.killOn = {"tip: "};
//   Faults::HostRun::Result result = run.Start();
//
// The output goes to <folder>/<name>.out and .err and is read back whole.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Faults {

class HostRun {
public:
    struct Result {
        // The exit status, or -1 when the child died by a signal.
        int status = -1;
        int signal = 0;
        // Killed by this run (a text seen, or the time limit).
        bool killed = false;
        bool timedOut = false;
        // The child stopped itself (SIGSTOP), onStopped ran, and the child was killed.
        bool stopped = false;
        std::string out;
        std::string err;
    };

    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;
    std::string name = "host";
    std::map<std::string, std::string> environment;
    // RLIMIT_FSIZE for the child.
    std::optional<uint64_t> fileSizeLimit;
    // The child is killed (SIGKILL) as soon as its output holds any of these.
    std::vector<std::string> killOn;
    // Killed only once this output line is whole (its text followed by a line end).
    std::vector<std::string> killAfterLine;
    double limitSeconds = 60;
    // Runs while the child is stopped (a power cut taken under it); the child is killed after.
    std::function<void()> onStopped;

    Result Start() const;
};

}  // namespace Faults
