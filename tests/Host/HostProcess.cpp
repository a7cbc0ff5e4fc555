#include "tests/Host/HostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace TestSupport {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

HostProcess::Result HostProcess::Run(const std::vector<std::string>& args,
                                     const std::filesystem::path& folder, double limitSeconds) {
    // Signal 0 stands for "send nothing": the loop then starts as if already signalled and never
    // looks for the text.
    return RunUntilOutput(args, folder, "", 0, limitSeconds);
}

HostProcess::Result HostProcess::RunUntilOutput(const std::vector<std::string>& args,
                                                const std::filesystem::path& folder, const std::string& text,
                                                int signal, double limitSeconds) {
    if (signal == 0) return RunWithOutput(args, folder, text, {}, limitSeconds);
    return RunWithOutput(
        args, folder, text, [signal](pid_t child) { ::kill(child, signal); }, limitSeconds);
}

HostProcess::Result HostProcess::RunWithOutput(const std::vector<std::string>& args,
                                               const std::filesystem::path& folder, const std::string& text,
                                               const std::function<void(pid_t child)>& meanwhile,
                                               double limitSeconds) {
    Result result;
    const std::filesystem::path outFile = folder / "host.out";
    const std::filesystem::path errFile = folder / "host.err";
    std::vector<std::string> argv{LAUNCHER_HOST_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "could not start " + argv[0];
        return result;
    }
    // The child runs on the real clock: wait for it, within the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int waitStatus = 0;
    bool ended = false;
    bool called = !meanwhile;
    while (!ended) {
        if (!called && ReadAll(outFile).find(text) != std::string::npos) {
            called = true;
            meanwhile(child);
        }
        pid_t done = ::waitpid(child, &waitStatus, WNOHANG);
        if (done == child) {
            ended = true;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &waitStatus, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (ended && WIFEXITED(waitStatus)) result.status = WEXITSTATUS(waitStatus);
    result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    return result;
}

}  // namespace TestSupport
