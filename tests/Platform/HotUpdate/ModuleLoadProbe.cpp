#include "tests/Platform/HotUpdate/ModuleLoadProbe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <exception>

#include "Platform/Engine/MainThread.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/HotUpdateException.h"

namespace HotUpdateTest {

namespace {

// The child's verdict, first byte of its report: the rest is the message.
constexpr char kLoaded = 'L';
constexpr char kRefused = 'R';
constexpr char kMissing = 'M';

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void RunChild(std::span<const uint8_t> bytes, unsigned limitSeconds, int report) {
    // The child's one thread is its main thread, whatever the thread that forked it had claimed.
    Engine::MainThread::Release();
    Engine::MainThread::Claim("HotUpdateTest::ProbeLoad");
    // The default action of SIGALRM ends the child, which is what a load over the limit must do.
    signal(SIGALRM, SIG_DFL);
    alarm(limitSeconds);
    std::string verdict;
    int status = 0;
    try {
        const auto assembly = HotUpdate::Assembly::Load(bytes);
        const HotUpdate::Type* type = assembly->GetType("GameManager");
        const bool found = type != nullptr && type->GetMethod("CreateNew") != nullptr;
        verdict = std::string(1, found ? kLoaded : kMissing);
    } catch (const HotUpdate::HotUpdateException& e) {
        verdict = std::string(1, kRefused) + e.what();
    } catch (const std::exception& e) {
        verdict = std::string("X") + e.what();
        status = 3;
    }
    WriteAll(report, verdict);
    close(report);
    // No exit handlers: the parent's state (test fixtures, sanitizer reports of its leaks) is not
    // the child's to finish.
    _exit(status);
}

}  // namespace

std::string ProbeResult::Describe() const {
    switch (outcome) {
        case ProbeOutcome::Loaded:
            return message.empty() ? "loaded" : "loaded " + message;
        case ProbeOutcome::Refused:
            return "refused: " + message;
        case ProbeOutcome::Signal:
            return std::string("killed by signal ") + std::to_string(code) + " (" + strsignal(code) + ")" +
                   (code == SIGALRM ? ", over the time limit" : "");
        case ProbeOutcome::LoaderExit:
            return "exit 127 (the dynamic loader's fatal error)";
        case ProbeOutcome::OtherExit:
            return "exit " + std::to_string(code) + (message.empty() ? "" : ": " + message);
    }
    return "?";
}

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, std::span<const BytePatch> patches) {
    for (const auto& [offset, value] : patches) {
        if (offset < bytes.size()) bytes[offset] = value;
    }
    return bytes;
}

namespace {

struct Child {
    pid_t pid = -1;
    int report = -1;
};

// Forks a child that loads the module with the patch (if any) applied.
Child Start(std::span<const uint8_t> bytes, const BytePatch* patch, unsigned limitSeconds) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return {};
    }
    if (pid == 0) {
        close(pipeFds[0]);
        if (patch == nullptr) RunChild(bytes, limitSeconds, pipeFds[1]);
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        const BytePatch one[] = {*patch};
        copy = Patched(std::move(copy), one);
        RunChild(copy, limitSeconds, pipeFds[1]);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

ProbeResult Finish(const Child& child) {
    if (child.pid < 0) return ProbeResult{ProbeOutcome::OtherExit, -1, "no child"};
    std::string report;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(child.report, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, static_cast<size_t>(n));
    }
    close(child.report);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProbeResult result;
    if (WIFSIGNALED(status)) {
        result.outcome = ProbeOutcome::Signal;
        result.code = WTERMSIG(status);
    } else if (WEXITSTATUS(status) == 127) {
        result.outcome = ProbeOutcome::LoaderExit;
        result.code = 127;
    } else if (WEXITSTATUS(status) == 0 && !report.empty() && (report[0] == kLoaded || report[0] == kMissing)) {
        // A module whose table no longer names the entry still loaded cleanly: the launcher
        // reports the missing entry itself.
        result.outcome = ProbeOutcome::Loaded;
        if (report[0] == kMissing) result.message = "without GameManager.CreateNew";
    } else if (WEXITSTATUS(status) == 0 && !report.empty() && report[0] == kRefused) {
        result.outcome = ProbeOutcome::Refused;
        result.message = report.substr(1);
    } else {
        result.outcome = ProbeOutcome::OtherExit;
        result.code = WEXITSTATUS(status);
        result.message = report.empty() ? std::string() : report.substr(1);
    }
    return result;
}

}  // namespace

ProbeResult ProbeLoad(std::span<const uint8_t> bytes, unsigned limitSeconds) {
    return Finish(Start(bytes, nullptr, limitSeconds));
}

std::vector<ProbeResult> ProbeLoads(std::span<const uint8_t> module, std::span<const BytePatch> patches,
                                    unsigned parallel, unsigned limitSeconds) {
    std::vector<ProbeResult> results;
    std::vector<Child> running;
    size_t next = 0;
    while (results.size() < patches.size()) {
        while (next < patches.size() && running.size() < std::max(parallel, 1u)) {
            running.push_back(Start(module, &patches[next++], limitSeconds));
        }
        // The oldest child first, so the results keep the patches' order.
        results.push_back(Finish(running.front()));
        running.erase(running.begin());
    }
    return results;
}

}  // namespace HotUpdateTest
