// The update road end to end, against the public tools that do each step alone. The program makes
// a package of about 1,000 files of random bytes (so the sizes are real) with the packaging writer
// and a key made at run time, serves it from an HTTPS server on loopback, and runs the road the way
// the launcher does: the streaming client in 1 MiB fragments, each appended to the package file by
// open, append and close; the signed unpack into a staging folder; the swap by rename. The road
// runs in a child process, so that its peak resident memory growth is its own. In the same run it
// times "curl -o" of the same URL, "sha256sum" of the files and "bsdtar -xf" of the package.
//
//   update_road_bench [--mib 64] [--files 1000] [--repeat 3] [--work /tmp/folder]
//
// Each time is the best of the repeats. The goals: the download at least as fast as curl, the
// unpack at least as fast as bsdtar, the road no slower than curl, sha256sum and bsdtar one after
// another, and the road's memory growth under two fragments and 16 MiB.

#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

int RunRoad(const std::string& url, const std::string& caFile, const fs::path& work, const std::string& key) {
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.caBundlePath = caFile;
    Net::NetSettings::Set(settings);
    Net::NetworkPump::Instance().InitLibrary();

    const fs::path downloadFolder = work / "road" / "Update";
    const fs::path staging = work / "road" / "Version.staging";
    const fs::path version = work / "road" / "Version";
    fs::remove_all(work / "road");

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
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse&, std::span<const uint8_t> fragment) {
        // The launcher's way: open, append, close for every fragment.
        const int fd = ::open(packageFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 ||
            ::write(fd, fragment.data(), fragment.size()) != static_cast<ssize_t>(fragment.size())) {
            writeFailed = true;
        }
        if (fd >= 0) ::close(fd);
    };
    request->OnDownloadProgress = [](Net::HTTPRequest&, int64_t, int64_t) {};
    request->Send();
    while (!finished) {
        Net::NetworkPump::Instance().Pump();
        if (!finished) Net::NetworkPump::WaitForActivity(20);
    }
    const double downloaded = Now();
    if (!success || writeFailed) {
        std::cerr << "road: the download failed: " << request->Exception() << "\n";
        return 2;
    }

    fs::create_directories(staging);
    const int code = TOOLUnCompressSigned(packageFile.c_str(), staging.c_str(), key.c_str());
    const double unpacked = Now();
    if (code != FC_OK) {
        std::cerr << "road: the unpack answered " << code << "\n";
        return 3;
    }
    fs::rename(staging, version);
    fs::remove_all(downloadFolder);
    const double swapped = Now();
    const uint64_t peak = StatusBytes("VmHWM");

    std::cout << "download " << downloaded - start << "\nunpack " << unpacked - downloaded << "\nswap "
              << swapped - unpacked << "\ntotal " << swapped - start << "\ngrowth "
              << (peak > rssBefore ? peak - rssBefore : 0) << "\n";
    request.reset();
    Net::NetworkPump::ResetForTests();
    return 0;
}

// ---- The parent: content, package, server, tools ----

// Runs a program with its arguments (stdout to `output` when given) and returns its exit status.
int Spawn(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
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
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

double TimeOf(const std::vector<std::string>& arguments) {
    const double start = Now();
    if (Spawn(arguments) != 0) throw std::runtime_error(arguments[0] + " failed");
    return Now() - start;
}

// About `totalBytes` over `count` files of random bytes, in folders of 50, sizes spread around the
// mean so that small and large files both occur.
void MakeContent(const fs::path& root, uint64_t totalBytes, int count) {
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
        const uint64_t size = i == 0 ? 17 : mean / 2 + next() % (mean + 1);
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

int RunBench(uint64_t mib, int files, int repeat, fs::path work, const std::string& self) {
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path content = work / "content";
    const fs::path package = work / "res_1002.zip";
    MakeContent(content, mib << 20, files);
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

    std::map<std::string, double> road;
    double curl = 1e9, sha = 1e9, bsdtar = 1e9;
    std::vector<std::string> shaCommand = {"sha256sum"};
    for (const auto& item : fs::recursive_directory_iterator(content)) {
        if (item.is_regular_file()) shaCommand.push_back(item.path().string());
    }
    for (int round = 0; round < repeat; ++round) {
        std::string output;
        if (Spawn({self, "road", url, certificates.caFile.string(), work.string(), key.PublicKeyBase64()},
                  &output) != 0) {
            throw std::runtime_error("the road failed");
        }
        const std::map<std::string, double> values = ParseRoad(output);
        for (const auto& [name, value] : values) {
            road[name] = road.count(name) == 0 ? value : std::min(road[name], value);
        }
        if (FolderBytes(work / "road" / "Version") !=
            FolderBytes(content) + fs::file_size(work / "road" / "Version" / "manifest.json") + 64) {
            throw std::runtime_error("the road's version folder does not hold the package");
        }
        fs::remove(work / "curl.zip");
        curl = std::min(curl, TimeOf({"curl", "-sS", "--fail", "--cacert", certificates.caFile.string(), "-o",
                                      (work / "curl.zip").string(), url}));
        sha = std::min(sha, TimeOf(shaCommand));
        fs::remove_all(work / "bsdtar");
        fs::create_directories(work / "bsdtar");
        bsdtar =
            std::min(bsdtar, TimeOf({"bsdtar", "-xf", package.string(), "-C", (work / "bsdtar").string()}));
    }
    server.stop();
    serving.join();

    const double mibs = static_cast<double>(packageBytes) / (1 << 20);
    const double limit = 2.0 * kFragmentSize + (16 << 20);
    std::printf("update road, %d files, package %.1f MiB, best of %d\n", files + 1, mibs, repeat);
    std::printf("  %-28s %8.3f s  %7.1f MiB/s\n", "road: download", road["download"],
                mibs / road["download"]);
    std::printf("  %-28s %8.3f s  %7.1f MiB/s\n", "road: signed unpack", road["unpack"],
                mibs / road["unpack"]);
    std::printf("  %-28s %8.3f s\n", "road: swap", road["swap"]);
    std::printf("  %-28s %8.3f s\n", "road: whole", road["total"]);
    std::printf("  %-28s %8.3f s  %7.1f MiB/s\n", "curl -o", curl, mibs / curl);
    std::printf("  %-28s %8.3f s\n", "sha256sum of the files", sha);
    std::printf("  %-28s %8.3f s  %7.1f MiB/s\n", "bsdtar -xf", bsdtar, mibs / bsdtar);
    std::printf("  download / curl            %6.2f (goal <= 1)\n", road["download"] / curl);
    std::printf("  unpack / bsdtar            %6.2f (goal <= 1)\n", road["unpack"] / bsdtar);
    std::printf("  road / (curl+sha256+bsdtar) %5.2f (goal <= 1)\n", road["total"] / (curl + sha + bsdtar));
    std::printf("  peak memory growth         %6.1f MiB (goal < %.0f MiB)\n", road["growth"] / (1 << 20),
                limit / (1 << 20));
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (!args.empty() && args[0] == "road") {
            if (args.size() != 5) throw std::invalid_argument("road URL CA WORK KEY");
            return RunRoad(args[1], args[2], args[3], args[4]);
        }
        uint64_t mib = 64;
        int files = 1000;
        int repeat = 3;
        fs::path work = fs::temp_directory_path() / ("update-road-bench-" + std::to_string(::getpid()));
        for (size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--mib") {
                mib = std::stoull(args[i + 1]);
            } else if (args[i] == "--files") {
                files = std::stoi(args[i + 1]);
            } else if (args[i] == "--repeat") {
                repeat = std::stoi(args[i + 1]);
            } else if (args[i] == "--work") {
                work = args[i + 1];
            } else {
                throw std::invalid_argument("unknown option " + args[i]);
            }
        }
        return RunBench(mib, files, repeat, work, fs::read_symlink("/proc/self/exe").string());
    } catch (const std::exception& error) {
        std::cerr << "update_road_bench: " << error.what() << "\n";
        return 1;
    }
}
