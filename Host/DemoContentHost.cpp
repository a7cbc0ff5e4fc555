#include "Host/DemoContentHost.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Engine/WholeFile.h"

namespace Host {

namespace {

// The request path as a relative path below the content root, or nothing when it is not a plain
// path of named components (no "..", ".", empty component, backslash or NUL), so no request
// can reach a file outside the tree.
std::optional<std::filesystem::path> RelativeContentPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::filesystem::path relative;
    size_t begin = 1;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return std::nullopt;
        }
        relative /= std::string(part);
        begin = end + 1;
    }
    return relative;
}

// The demo serves its files from memory; nothing it ships comes near this.
constexpr uint64_t kMaxServedBytes = uint64_t{2} << 30;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    return Engine::WholeFile::Read(file, kMaxServedBytes);
}

std::string FormatUtc(std::chrono::system_clock::time_point when, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}

// The device's wall-clock time at an instant: the configuration's window bounds carry no zone,
// and the launcher reads them as local time of the zone the host gave the device
// (Engine::TimeZoneSetting, set from the settings' "timeZone" by HostSetup).
std::string FormatDeviceLocal(std::chrono::system_clock::time_point when, const char* format) {
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    return FormatUtc(when + std::chrono::seconds(Engine::TimeZoneSetting::UtcOffsetSeconds(seconds)), format);
}

void ReplaceAll(std::string& text, std::string_view token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
}

const char* ContentType(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".xml") return "application/xml";
    if (extension == ".txt") return "text/plain; charset=utf-8";
    if (extension == ".json") return "application/json";
    if (extension == ".zip") return "application/zip";
    return "application/octet-stream";
}

// A link anywhere on the way (in the tree or at its end) could lead out of it: the file's real
// path must lie below the root's.
bool InsideRoot(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
    if (ec) return false;
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    auto [rootEnd, realAt] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    return rootEnd == realRoot.end() && realAt != real.end();
}

}  // namespace

std::optional<std::filesystem::path> DemoContentHost::ContentFile(const std::filesystem::path& contentRoot,
                                                                  std::string_view requestPath) {
    const std::optional<std::filesystem::path> relative = RelativeContentPath(requestPath);
    if (!relative) return std::nullopt;
    std::filesystem::path file = contentRoot / *relative;
    if (!InsideRoot(contentRoot, file)) return std::nullopt;
    return file;
}

class DemoContentHost::Impl {
public:
    explicit Impl(Options options) : options_(std::move(options)) {}
    ~Impl() { Stop(); }

    std::string Start() {
        if (server_) return base_;
        auto server = std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(),
                                                           options_.privateKeyFile.c_str());
        if (!server->is_valid()) {
            throw std::runtime_error("demo content host: cannot use the certificate " +
                                     options_.certificateFile.string());
        }
        server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        const int port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("demo content host: cannot listen on a loopback port");
        base_ = "https://127.0.0.1:" + std::to_string(port);
        server_ = std::move(server);
        thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
        // A stop before the accept loop runs would be lost and the join would never return, so
        // wait for the loop to start (it does at once; this yields, it never sleeps).
        while (!server_->is_running()) std::this_thread::yield();
        return base_;
    }

    void Stop() {
        if (!server_) return;
        server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }

private:
    // Runs on the server's threads: reads only the options, fixed before Start, and the files.
    void Answer(const httplib::Request& request, httplib::Response& response) const {
        response.set_header("Date", FormatUtc(std::chrono::system_clock::now(), "%a, %d %b %Y %H:%M:%S GMT"));
        const std::optional<std::filesystem::path> found = ContentFile(options_.contentRoot, request.path);
        if (!found) {
            response.status = 404;
            return;
        }
        // The failing host answers every resource request with a server error, so the client
        // walks through its retry tips to the repair button.
        if (options_.failing && request.path.rfind("/Res/", 0) == 0) {
            response.status = 500;
            response.set_content("demo content host: failing on purpose\n", "text/plain");
            return;
        }
        const std::filesystem::path& file = *found;
        if (std::optional<std::string> variant = ReadVariant(file)) {
            response.set_content(*variant, ContentType(file));
            return;
        }
        std::optional<std::string> bytes = ReadWholeFile(file);
        if (!bytes) {
            response.status = 404;
            return;
        }
        response.set_content(std::move(*bytes), ContentType(file));
    }

    // The variant of a document that an option switches on: the file with the option's name as
    // an extra extension, with its placeholders filled.
    std::optional<std::string> ReadVariant(const std::filesystem::path& file) const {
        std::vector<std::string> suffixes;
        if (options_.maintenance) suffixes.emplace_back(".maintenance");
        if (options_.notice) suffixes.emplace_back(".notice");
        if (options_.forcedUpdate) suffixes.emplace_back(".forced-update");
        for (const std::string& suffix : suffixes) {
            std::filesystem::path candidate = file;
            candidate += suffix;
            if (std::optional<std::string> text = ReadWholeFile(candidate)) return FillPlaceholders(*text);
            // A missing variant falls through to the next one, then to the plain file.
        }
        return std::nullopt;
    }

    // The window bounds reach a day into the past and two days into the future, written as the
    // device's wall-clock time, so the client's countdown (against the Date header, turned into
    // its local time) starts at two days.
    std::string FillPlaceholders(std::string text) const {
        const auto now = std::chrono::system_clock::now();
        ReplaceAll(text, "{{base}}", base_);
        ReplaceAll(text, "{{start}}", FormatDeviceLocal(now - std::chrono::hours(24), "%Y/%m/%d %H:%M:%S"));
        ReplaceAll(text, "{{end}}", FormatDeviceLocal(now + std::chrono::hours(48), "%Y/%m/%d %H:%M:%S"));
        return text;
    }

    Options options_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    std::string base_;
};

DemoContentHost::DemoContentHost(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DemoContentHost::~DemoContentHost() = default;

std::string DemoContentHost::Start() { return impl_->Start(); }

void DemoContentHost::Stop() { impl_->Stop(); }

}  // namespace Host
