#pragma once

// Runs the host program as a child process with its standard output and error captured to
// files, waiting for it with a real-time bound (the child runs on the real clock).
//
//   TestSupport::HostProcess::Result run = TestSupport::HostProcess::Run({"--headless", ...}, folder);
//   EXPECT_EQ(run.status, 0) << run.out << run.err;

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class HostProcess {
public:
    struct Result {
        // The exit status; -1 when the child was killed at the time limit or by a signal.
        int status = -1;
        std::string out;
        std::string err;
    };

    // Starts LAUNCHER_HOST_PROGRAM with these arguments, working in `folder` (where the captured
    // output is kept), and waits up to `limitSeconds` for it to end.
    static Result Run(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      double limitSeconds = 90);
    // As Run, and sends `signal` to the child once its standard output holds `text`.
    static Result RunUntilOutput(const std::vector<std::string>& args, const std::filesystem::path& folder,
                                 const std::string& text, int signal, double limitSeconds = 90);
    // As Run, and calls `meanwhile` with the child's process id once its standard output holds
    // `text`; the child goes on meanwhile, and the wait for it resumes when `meanwhile` returns.
    static Result RunWithOutput(const std::vector<std::string>& args, const std::filesystem::path& folder,
                                const std::string& text, const std::function<void(pid_t child)>& meanwhile,
                                double limitSeconds = 90);
};

}  // namespace TestSupport
