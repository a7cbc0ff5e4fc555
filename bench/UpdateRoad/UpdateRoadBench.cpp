// The update road end to end, against the public tools that do each step alone. For each shape the
// program makes a package of random bytes (so the sizes are real) with the packaging writer and a
// key made at run time, serves it from an HTTPS server on loopback, and runs the road the way the
// launcher does: the streaming client in 1 MiB fragments, each appended to the package file by
// open, append and close; the signed unpack into a staging folder; the launcher's own durable
// exchange of the staging folder with the version folder (VersionFolderSwap). The road runs in a
// child process, so that its peak resident memory growth and its CPU time are its own, twice a
// round: pumped free-running (the next pump as soon as a socket is ready) and pumped at 60 Hz the
// way the desktop host paces its frames (one pump, then reading the network ahead until the next
// 16.67 ms frame boundary, counting again from now when behind). In the same round it times the
// peers: "curl -o" of the same URL, "sha256sum" of the files and "bsdtar -xf" of the package
// followed by "sync", so that the peers' files are as durable as the road's.
//
//   update_road_bench [--shape 64|256|1024|small]... [--repeat 3] [--work /tmp/folder] [--budget-us N]
//                     [--frames FILE]
//   update_road_bench --mib 64 --files 1000 [--repeat 3]
//
// The shapes: 64 MiB, 256 MiB and 1 GiB of about 1,000 files, and 20,000 small files of 2 KiB;
// without --shape every shape runs. Each time is the median of the repeats; the ratios are given
// as min, median and max over the repeats, next to their goals. --budget-us sets the network
// pump's budget a frame (NetworkPump::SetFrameBudget) in place of its default. --frames appends
// one line per frame of every 60 Hz download to FILE, to see where a frame's time goes: when the
// frame began, how long its pump took and how much of it the fragment callbacks (the appends),
// what they were handed, what the transfer held and whether it was paused at its bound after the
// read-ahead, and the CPU time of the main thread and of the process's other threads (the
// reader) in that frame, all in ms and MiB.

#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineLauncher/VersionFolderSwap.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/NetworkPump.h"
#include "Platform/Unpack/TOOLUnCompress.h"
#include "tests/support/Net/TestCertificates.h"
#include "tools/Ed25519Signer.h"
#include "tools/UpdatePackageWriter.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kFragmentSize = 1 << 20;
constexpr const char* kPackagePath = "/res/1002/res_1002.zip";
// The host's frame: Host/HostApp.cpp paces its loop at 60 frames a second.
constexpr double kFrameSeconds = 1.0 / 60;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
uint64_t StatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// ---- The road, in the child process ----

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int RunRoad(const std::string& url, const std::string& caFile, const fs::path& work, const std::string& key,
            bool paced, long budgetMicroseconds, const std::string& framesFile) {
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.caBundlePath = caFile;
    Net::NetSettings::Set(settings);
    Net::NetworkPump::Instance().InitLibrary();
    if (budgetMicroseconds > 0)
        Net::NetworkPump::Instance().SetFrameBudget(std::chrono::microseconds(budgetMicroseconds));

    const fs::path downloadFolder = work / "road" / "Update";
    const fs::path staging = work / "road" / "Version.staging";
    const fs::path version = work / "road" / "Version";
    fs::remove_all(work / "road");
    ::sync();

    // The peak is measured from here: the set-up above is not the road's.
    const uint64_t rssBefore = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";

    const double start = Now();
    fs::create_directories(downloadFolder);
    const fs::path packageFile = downloadFolder / "res_1002.zip";
    bool finished = false;
    bool success = false;
    bool writeFailed = false;
    auto request = Net::HTTPRequest::Create(url, [&](Net::HTTPRequest&, Net::HTTPResponse* response) {
        finished = true;
        success = response != nullptr && response->IsSuccess();
    });
    request->StreamFragmentSize = kFragmentSize;
    request->DisableCache = true;
    // What the fragment callbacks took in the current frame, for --frames.
    double callbackSeconds = 0;
    uint64_t callbackBytes = 0;
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse&, std::span<const uint8_t> fragment) {
        const double callbackStart = Now();
        // The launcher's way: open, append, close for every fragment.
        const int fd = ::open(packageFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 ||
            ::write(fd, fragment.data(), fragment.size()) != static_cast<ssize_t>(fragment.size())) {
            writeFailed = true;
        }
        if (fd >= 0) ::close(fd);
        callbackSeconds += Now() - callbackStart;
        callbackBytes += fragment.size();
    };
    int64_t progressCalls = 0;
    request->OnDownloadProgress = [&progressCalls](Net::HTTPRequest&, int64_t, int64_t) { ++progressCalls; };
    request->Send();
    int64_t frames = 0;
    double slowestPump = 0;
    int64_t mostHeld = 0;
    auto next = std::chrono::steady_clock::now();
    std::ofstream frameLines;
    if (paced && !framesFile.empty()) {
        frameLines.open(framesFile, std::ios::app);
        frameLines << "# frame start pump callbacks handed held paused main_cpu other_cpu\n";
    }
    double mainCpu = ThreadCpuSeconds();
    double processCpu = SelfCpuSeconds();
    while (!finished) {
        const double pumpStart = Now();
        callbackSeconds = 0;
        callbackBytes = 0;
        Net::NetworkPump::Instance().Pump();
        const double pumpSeconds = Now() - pumpStart;
        slowestPump = std::max(slowestPump, pumpSeconds);
        ++frames;
        if (finished) break;
        if (paced) {
            // As the host's loop: the next frame boundary, or now when behind by more than a frame.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kFrameSeconds));
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;
            Net::NetworkPump::Instance().ReadAhead(next);
            const Net::NetworkPump::Held held = Net::NetworkPump::Instance().HeldForClients();
            mostHeld = std::max(mostHeld, held.bodyBytes);
            if (frameLines.is_open()) {
                const double mainNow = ThreadCpuSeconds();
                const double processNow = SelfCpuSeconds();
                char line[200];
                std::snprintf(line, sizeof line, "%lld %.2f %.2f %.2f %.1f %.1f %zu %.2f %.2f\n",
                              static_cast<long long>(frames), (pumpStart - start) * 1e3, pumpSeconds * 1e3,
                              callbackSeconds * 1e3, static_cast<double>(callbackBytes) / (1 << 20),
                              static_cast<double>(held.bodyBytes) / (1 << 20), held.paused,
                              (mainNow - mainCpu) * 1e3,
                              ((processNow - processCpu) - (mainNow - mainCpu)) * 1e3);
                frameLines << line;
                mainCpu = mainNow;
                processCpu = processNow;
            }
        } else {
            Net::NetworkPump::WaitForActivity(20);
        }
    }
    const double downloaded = Now();
    const uint64_t downloadPeak = StatusBytes("VmHWM");
    if (!success || writeFailed) {
        std::cerr << "road: the download failed: " << request->Exception() << "\n";
        return 2;
    }
    if (progressCalls > frames) {
        std::cerr << "road: " << progressCalls << " progress reports in " << frames << " frames\n";
        return 2;
    }

    fs::create_directories(staging);
    const double cpuBefore = SelfCpuSeconds();
    const int code = TOOLUnCompressSigned(packageFile.c_str(), staging.c_str(), key.c_str());
    const double unpackCpu = SelfCpuSeconds() - cpuBefore;
    const double unpacked = Now();
    if (code != FC_OK) {
        std::cerr << "road: the unpack answered " << code << "\n";
        return 3;
    }
    std::string problem;
    if (!VersionFolderSwap::Exchange(staging, version, &problem)) {
        std::cerr << "road: the swap failed: " << problem << "\n";
        return 4;
    }
    const double swapped = Now();
    fs::remove_all(downloadFolder);
    const uint64_t peak = StatusBytes("VmHWM");

    std::cout << "download " << downloaded - start << "\nunpack " << unpacked - downloaded << "\nunpack_cpu "
              << unpackCpu << "\nswap " << swapped - unpacked << "\ntotal " << swapped - start << "\ngrowth "
              << (peak > rssBefore ? peak - rssBefore : 0) << "\ndownload_growth "
              << (downloadPeak > rssBefore ? downloadPeak - rssBefore : 0) << "\nframes " << frames << "\nslowest_pump "
              << slowestPump << "\nmost_held " << mostHeld << "\n";
    request.reset();
    Net::NetworkPump::ResetForTests();
    return 0;
}

// ---- The parent: content, package, server, tools ----

struct Spawned {
    double wall = 0;
    double cpu = 0;
};

// Runs a program with its arguments in `folder` (stdout to `output` when given); throws when it
// cannot start or does not exit with 0. The CPU time is the child's, user and system.
Spawned Spawn(const std::vector<std::string>& arguments, std::string* output = nullptr,
              const fs::path& folder = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (output != nullptr) {
        if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const double start = Now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        ::close(pipeFds[1]);
        if (spawned == 0) {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, got);
        }
        ::close(pipeFds[0]);
    }
    if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Spawned result{Now() - start, CpuSeconds(usage)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
    return result;
}

// About `totalBytes` over `count` files of random bytes, in folders of 50, sizes spread around the
// mean so that small and large files both occur (all of one size when `exact`).
void MakeContent(const fs::path& root, uint64_t totalBytes, int count, bool exact) {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    const auto next = [&state] {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    const uint64_t mean = totalBytes / static_cast<uint64_t>(count);
    std::vector<uint64_t> block;
    for (int i = 0; i < count; ++i) {
        const uint64_t size = exact ? mean : i == 0 ? 17 : mean / 2 + next() % (mean + 1);
        const fs::path file =
            root / ("Data" + std::to_string(i / 50)) / ("asset" + std::to_string(i) + ".bin");
        fs::create_directories(file.parent_path());
        block.resize((size + 7) / 8);
        for (uint64_t& word : block) word = next();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(size));
    }
    std::ofstream(root / "Update.ver") << "1.0.0,1002";
}

uint64_t FolderBytes(const fs::path& root) {
    uint64_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) total += item.file_size();
    }
    return total;
}

std::map<std::string, double> ParseRoad(const std::string& text) {
    std::map<std::string, double> values;
    std::istringstream in(text);
    std::string name;
    double value = 0;
    while (in >> name >> value) values[name] = value;
    return values;
}

struct Shape {
    std::string name;
    uint64_t bytes = 0;
    int files = 0;
    // Every file of the same size (the small-file shape).
    bool exact = false;
};

Shape ShapeNamed(const std::string& name) {
    if (name == "small") return {"20,000 files of 2 KiB", 20000ull * 2048, 20000, true};
    const uint64_t mib = std::stoull(name);
    return {std::to_string(mib) + " MiB, about 1,000 files", mib << 20, 1000, false};
}

// One figure over the repeats.
struct Series {
    std::vector<double> values;
    void Add(double value) { values.push_back(value); }
    double At(double fraction) const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5)];
    }
    double Min() const { return At(0); }
    double Median() const { return At(0.5); }
    double Max() const { return At(1); }
};

void RequireFreeSpace(const fs::path& work, uint64_t needed) {
    struct statvfs info {};
    if (::statvfs(work.c_str(), &info) != 0) throw std::runtime_error("cannot read the free space");
    const uint64_t free = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    if (free < needed) {
        throw std::runtime_error("the shape needs " + std::to_string(needed >> 20) + " MiB free in " +
                                 work.string() + ", " + std::to_string(free >> 20) + " MiB are");
    }
}

int RunShape(const Shape& shape, int repeat, const fs::path& work, const std::string& self, long budget,
             const std::string& framesFile) {
    fs::remove_all(work);
    fs::create_directories(work);
    // The content, the package, the road's download and version folder, curl's copy and bsdtar's
    // folder, with room to spare.
    RequireFreeSpace(work, shape.bytes * 6 + (512ull << 20));
    const fs::path content = work / "content";
    const fs::path package = work / "res_1002.zip";
    MakeContent(content, shape.bytes, shape.files, shape.exact);
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
    Tools::UpdatePackageWriter writer(1002);
    writer.AddFolder(content);
    writer.Write(package, key);
    const uint64_t packageBytes = fs::file_size(package);

    const TestSupport::TestCertificates certificates = TestSupport::TestCertificates::Create(work / "certs");
    httplib::SSLServer server(certificates.serverCertificate.c_str(), certificates.serverKey.c_str());
    if (!server.is_valid()) throw std::runtime_error("cannot set up the HTTPS server");
    server.Get(kPackagePath, [&](const httplib::Request&, httplib::Response& response) {
        // Served from the file in pieces, so the server holds no copy of the package.
        auto file = std::make_shared<std::ifstream>(package, std::ios::binary);
        response.set_content_provider(
            packageBytes, "application/zip", [file](size_t offset, size_t length, httplib::DataSink& sink) {
                std::vector<char> buffer(std::min<size_t>(length, 256 << 10));
                file->seekg(static_cast<std::streamoff>(offset));
                file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                return file->gcount() > 0 && sink.write(buffer.data(), static_cast<size_t>(file->gcount()));
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // The socket listens from the bind on, so a request made before the loop runs waits in the queue.
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + kPackagePath;

    std::map<std::string, Series> figures;
    std::vector<std::string> shaCommand = {"sha256sum"};
    for (const auto& item : fs::recursive_directory_iterator(content)) {
        if (item.is_regular_file()) shaCommand.push_back(fs::relative(item.path(), content).string());
    }
    const uint64_t expectedVersionBytes = FolderBytes(content);
    for (int round = 0; round < repeat; ++round) {
        for (const char* mode : {"free", "60hz"}) {
            std::string output;
            Spawn({self, "road", url, certificates.caFile.string(), work.string(), key.PublicKeyBase64(),
                   mode, std::to_string(budget), framesFile},
                  &output);
            const fs::path version = work / "road" / "Version";
            if (FolderBytes(version) !=
                expectedVersionBytes + fs::file_size(version / "manifest.json") + 64) {
                throw std::runtime_error("the road's version folder does not hold the package");
            }
            for (const auto& [name, value] : ParseRoad(output)) figures[name + "." + mode].Add(value);
        }
        fs::remove_all(work / "road");
        ::sync();
        figures["curl"].Add(Spawn({"curl", "-sS", "--fail", "--cacert", certificates.caFile.string(), "-o",
                                   (work / "curl.zip").string(), url})
                                .wall);
        fs::remove(work / "curl.zip");
        figures["sha256sum"].Add(Spawn(shaCommand, nullptr, content).wall);
        fs::remove_all(work / "bsdtar");
        fs::create_directories(work / "bsdtar");
        ::sync();
        const Spawned bsdtar = Spawn({"bsdtar", "-xf", package.string(), "-C", (work / "bsdtar").string()});
        const Spawned sync = Spawn({"sync"});
        figures["bsdtar_wall"].Add(bsdtar.wall);
        figures["bsdtar"].Add(bsdtar.wall + sync.wall);
        figures["bsdtar_cpu"].Add(bsdtar.cpu);
        fs::remove_all(work / "bsdtar");
    }
    server.stop();
    serving.join();

    // The ratios, round by round.
    const auto ratio = [&](const std::string& name, const std::function<double(int)>& of) {
        for (int round = 0; round < repeat; ++round) figures[name].Add(of(round));
    };
    const auto at = [&](const std::string& name, int round) { return figures[name].values[round]; };
    ratio("r.road", [&](int r) {
        return at("total.60hz", r) / (at("curl", r) + at("bsdtar", r) + at("sha256sum", r));
    });
    ratio("r.download", [&](int r) { return at("download.60hz", r) / at("curl", r); });
    ratio("r.unpack", [&](int r) { return at("unpack.free", r) / at("bsdtar_wall", r); });
    ratio("r.unpack_cpu", [&](int r) { return at("unpack_cpu.free", r) / at("bsdtar_cpu", r); });
    const double limit = 2.0 * kFragmentSize + (16 << 20);
    for (const char* mode : {".free", ".60hz"}) {
        ratio(std::string("r.growth") + mode,
              [&](int r) { return at(std::string("growth") + mode, r) / limit; });
    }

    const double mibs = static_cast<double>(packageBytes) / (1 << 20);
    std::printf("update road, %s (%d files), package %.1f MiB, median of %d\n", shape.name.c_str(),
                shape.files + 1, mibs, repeat);
    const auto line = [&](const char* what, const std::string& name, bool rate) {
        const double value = figures[name].Median();
        if (rate) {
            std::printf("  %-34s %8.3f s  %7.1f MiB/s\n", what, value, mibs / value);
        } else {
            std::printf("  %-34s %8.3f s\n", what, value);
        }
    };
    line("road: download, free-running", "download.free", true);
    line("road: download, 60 Hz", "download.60hz", true);
    line("road: signed unpack", "unpack.free", true);
    line("road: swap with flushes", "swap.free", false);
    line("road: whole, free-running", "total.free", false);
    line("road: whole, 60 Hz", "total.60hz", false);
    line("curl -o", "curl", true);
    line("sha256sum of the files", "sha256sum", false);
    line("bsdtar -xf", "bsdtar_wall", true);
    line("bsdtar -xf + sync", "bsdtar", true);
    line("bsdtar CPU (user+sys)", "bsdtar_cpu", false);
    line("road: unpack CPU (user+sys)", "unpack_cpu.free", false);
    std::printf("  %-34s %8.0f frames, slowest pump %.1f ms, most read ahead %.1f MiB\n",
                "road: 60 Hz frames", figures["frames.60hz"].Median(),
                figures["slowest_pump.60hz"].Max() * 1000, figures["most_held.60hz"].Max() / (1 << 20));
    std::printf("  %-50s %6s %6s %6s  %s\n", "ratio", "min", "median", "max", "goal");
    const auto ratioLine = [&](const char* what, const std::string& name, const char* goal) {
        const Series& series = figures[name];
        std::printf("  %-50s %6.2f %6.2f %6.2f  %s\n", what, series.Min(), series.Median(), series.Max(),
                    goal);
    };
    ratioLine("road (60 Hz) / (curl + bsdtar+sync + sha256sum)", "r.road", "<= 0.5");
    ratioLine("download (60 Hz) / curl -o", "r.download", "<= 0.6");
    ratioLine("unpack / bsdtar -xf wall", "r.unpack", shape.exact ? "<= 0.5" : "-");
    ratioLine("unpack CPU / bsdtar CPU", "r.unpack_cpu", shape.exact ? "<= 1.0" : "-");
    ratioLine("memory growth (free) / (2 fragments + 16 MiB)", "r.growth.free", "<= 1");
    ratioLine("memory growth (60 Hz) / (2 fragments + 16 MiB)", "r.growth.60hz", "<= 1");
    std::printf("  %-50s %6.1f %6.1f MiB (goal <= %.0f MiB)\n", "peak memory growth, free / 60 Hz (max)",
                figures["growth.free"].Max() / (1 << 20), figures["growth.60hz"].Max() / (1 << 20),
                limit / (1 << 20));
    std::printf("  %-50s %6.1f %6.1f MiB\n", "  of it by the end of the download, free / 60 Hz",
                figures["download_growth.free"].Max() / (1 << 20),
                figures["download_growth.60hz"].Max() / (1 << 20));
    std::fflush(stdout);
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (!args.empty() && args[0] == "road") {
            if (args.size() != 8 || (args[5] != "free" && args[5] != "60hz")) {
                throw std::invalid_argument("road URL CA WORK KEY free|60hz BUDGET FRAMES");
            }
            return RunRoad(args[1], args[2], args[3], args[4], args[5] == "60hz", std::stol(args[6]), args[7]);
        }
        std::vector<Shape> shapes;
        std::optional<uint64_t> mib;
        int files = 1000;
        int repeat = 3;
        long budget = 0;
        std::string framesFile;
        fs::path work = fs::temp_directory_path() / ("update-road-bench-" + std::to_string(::getpid()));
        for (size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--shape") {
                shapes.push_back(ShapeNamed(args[i + 1]));
            } else if (args[i] == "--mib") {
                mib = std::stoull(args[i + 1]);
            } else if (args[i] == "--files") {
                files = std::stoi(args[i + 1]);
            } else if (args[i] == "--repeat") {
                repeat = std::stoi(args[i + 1]);
            } else if (args[i] == "--budget-us") {
                budget = std::stol(args[i + 1]);
            } else if (args[i] == "--frames") {
                framesFile = fs::absolute(args[i + 1]).string();
            } else if (args[i] == "--work") {
                work = args[i + 1];
            } else {
                throw std::invalid_argument("unknown option " + args[i]);
            }
        }
        if (args.size() % 2 != 0) throw std::invalid_argument("an option without its value: " + args.back());
        if (mib) shapes.push_back({std::to_string(*mib) + " MiB", *mib << 20, files, false});
        if (shapes.empty()) {
            for (const char* name : {"64", "256", "1024", "small"}) shapes.push_back(ShapeNamed(name));
        }
        if (repeat < 1) throw std::invalid_argument("--repeat must be at least 1");
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        for (const Shape& shape : shapes) RunShape(shape, repeat, work, self, budget, framesFile);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "update_road_bench: " << error.what() << "\n";
        return 1;
    }
}
