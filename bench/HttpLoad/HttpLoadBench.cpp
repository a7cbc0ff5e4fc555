// The launcher's HttpGet under load: N requests (10,000 by default) with 256 in flight against
// an HTTPS server on loopback, in the mix of tests/EngineLauncher/ReadyHttpLoad.h (successes,
// fallbacks, stalls, 404, 500, dropped and refused connections). Prints the wall time, requests
// per second, the main thread's CPU time (the whole client side runs there), the peak resident
// set during the run (the server's threads included), and heap in use and open descriptors
// before and after (both with no server running). Exits 1 when an answer broke the contract or a
// descriptor stayed open.
//
//   http_load_bench [--requests N] [--in-flight N] [--repeat N]

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "tests/EngineLauncher/ReadyHttpLoad.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/ProcessState.h"

namespace fs = std::filesystem;

namespace {

class HostComponent : public Engine::MonoBehaviour {};

size_t OpenDescriptors() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// CPU time of the calling thread: the main thread runs the whole client side.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Starts the peak resident set over from the current one.
void ResetPeakResidentSet() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Figures {
    double wallSeconds = 0;
    double mainCpuSeconds = 0;
    long peakRssKiB = 0;
    size_t heapBefore = 0;
    size_t heapAfter = 0;
    size_t descriptorsBefore = 0;
    size_t descriptorsAfter = 0;
    std::vector<std::string> faults;
};

Figures RunOnce(const TestSupport::TestCertificates& certificates, int requests, int inFlight) {
    TestSupport::ResetProcessState();
    ReadyHttpLoad::UseNetSettings(certificates);
    auto* launcherObject = Engine::GameObject::Create("Launcher");
    launcherObject->SetActive(false);
    ready* launcher = launcherObject->AddComponent<ready>();
    HostComponent* host = Engine::GameObject::Create("Host")->AddComponent<HostComponent>();

    Figures figures;
    {
        ReadyHttpLoad warmUp(*launcher, *host, certificates, 2 * inFlight, inFlight);
        warmUp.StartServer();
        if (!warmUp.Run(60) || !warmUp.Settle()) throw std::runtime_error("the warm-up did not end");
        warmUp.StopServer();
    }
    ReadyHttpLoad load(*launcher, *host, certificates, requests, inFlight);
    figures.descriptorsBefore = OpenDescriptors();
    figures.heapBefore = HeapInUse();
    ResetPeakResidentSet();
    load.StartServer();
    const double cpuStart = ThreadCpuSeconds();
    const bool done = load.Run(600);
    figures.mainCpuSeconds = ThreadCpuSeconds() - cpuStart;
    load.Settle();
    figures.peakRssKiB = StatusKiB("VmHWM");
    load.StopServer();
    figures.wallSeconds = load.wallSeconds();
    figures.descriptorsAfter = OpenDescriptors();
    figures.heapAfter = HeapInUse();
    figures.faults = load.Faults();
    if (!done) figures.faults.push_back(std::to_string(load.answered()) + " answered in the time limit");
    TestSupport::ResetProcessState();
    return figures;
}

int RunBench(int requests, int inFlight, int repeat) {
    const fs::path work = fs::temp_directory_path() / ("http-load-bench-" + std::to_string(::getpid()));
    const auto certificates = TestSupport::TestCertificates::Create(work / "certs");
    int status = 0;
    std::printf("%d requests, %d in flight, HTTPS on loopback\n", requests, inFlight);
    std::printf("%-4s %8s %11s %12s %13s %14s %14s %10s\n", "run", "wall s", "requests/s", "main CPU s",
                "peak RSS MiB", "heap before B", "heap after B", "fds");
    for (int run = 1; run <= repeat; ++run) {
        const Figures f = RunOnce(certificates, requests, inFlight);
        std::printf("%-4d %8.2f %11.0f %12.2f %13.1f %14zu %14zu %5zu->%-4zu\n", run, f.wallSeconds,
                    requests / f.wallSeconds, f.mainCpuSeconds, static_cast<double>(f.peakRssKiB) / 1024,
                    f.heapBefore, f.heapAfter, f.descriptorsBefore, f.descriptorsAfter);
        for (const std::string& fault : f.faults) std::printf("  fault: %s\n", fault.c_str());
        if (!f.faults.empty() || f.descriptorsAfter != f.descriptorsBefore) status = 1;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        int requests = 10000;
        int inFlight = 256;
        int repeat = 3;
        for (size_t i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size()) throw std::invalid_argument("option " + args[i] + " needs a value");
            if (args[i] == "--requests") {
                requests = std::stoi(args[i + 1]);
            } else if (args[i] == "--in-flight") {
                inFlight = std::stoi(args[i + 1]);
            } else if (args[i] == "--repeat") {
                repeat = std::stoi(args[i + 1]);
            } else {
                throw std::invalid_argument("unknown option " + args[i]);
            }
        }
        if (requests <= 0 || inFlight <= 0 || repeat <= 0)
            throw std::invalid_argument("counts must be positive");
        return RunBench(requests, inFlight, repeat);
    } catch (const std::exception& error) {
        std::cerr << "http_load_bench: " << error.what() << "\n";
        return 1;
    }
}
