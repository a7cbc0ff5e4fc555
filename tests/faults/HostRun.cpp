#include "tests/faults/HostRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace Faults {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

HostRun::Result HostRun::Start() const {
    Result result;
    const std::filesystem::path outFile = folder / (name + ".out");
    const std::filesystem::path errFile = folder / (name + ".err");
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::vector<std::string> env;
    for (char** at = environ; *at != nullptr; ++at) {
        const std::string entry = *at;
        const std::string key = entry.substr(0, entry.find('='));
        if (environment.count(key) == 0 && key.rfind("FAULT_", 0) != 0 && key != "LD_PRELOAD")
            env.push_back(entry);
    }
    for (const auto& [key, value] : environment) env.push_back(key + "=" + value);
    std::vector<char*> envPointers;
    for (std::string& entry : env) envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);

    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec. The child dies with the thread that
        // started it, so a runner that is stopped leaves no host behind; it gets the default
        // SIGPIPE, which the runner ignores for its own sockets.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        if (fileSizeLimit) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, nullptr);
            rlimit limit{static_cast<rlim_t>(*fileSizeLimit), static_cast<rlim_t>(*fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(pointers[0], pointers.data(), envPointers.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    ::close(in);
    if (child < 0) {
        result.err = "could not start " + program.string();
        return result;
    }
    // The child runs on the real clock: poll its output and its end, within the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int waitStatus = 0;
    while (true) {
        if (::waitpid(child, &waitStatus, WNOHANG | WUNTRACED) == child) {
            if (!WIFSTOPPED(waitStatus)) break;
            if (onStopped) onStopped();
            result.stopped = true;
            ::kill(child, SIGKILL);
            continue;
        }
        if (!result.killed && !result.stopped && (!killOn.empty() || !killAfterLine.empty())) {
            const std::string text = ReadAll(outFile);
            bool seen = false;
            for (const std::string& wanted : killOn) seen = seen || text.find(wanted) != std::string::npos;
            for (const std::string& wanted : killAfterLine) {
                const size_t at = text.find(wanted);
                seen = seen || (at != std::string::npos && text.find('\n', at) != std::string::npos);
            }
            if (seen) {
                ::kill(child, SIGKILL);
                result.killed = true;
            }
        }
        if (!result.killed && std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            result.killed = true;
            result.timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(result.killed ? 5 : 25));
    }
    if (WIFEXITED(waitStatus)) result.status = WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) result.signal = WTERMSIG(waitStatus);
    result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    return result;
}

}  // namespace Faults
