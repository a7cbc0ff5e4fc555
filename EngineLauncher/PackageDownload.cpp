#include "EngineLauncher/PackageDownload.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "EngineLauncher/FailureCause.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/HTTPRequest.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

namespace {

// Appends one fragment to the package file, opened and closed for this fragment only. A link in
// the file's place is not followed. Nothing here is flushed: a power cut can only shorten or empty
// the file, and the package's size and signature are checked before anything of it is used.
bool AppendFragment(const std::string& path, std::span<const uint8_t> fragment, std::string& problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < fragment.size()) {
        const ssize_t n = ::write(fd, fragment.data() + written, fragment.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

// What the request's callbacks share: they write into it after Start has returned.
struct DownloadState {
    UpdateJob job;
    PackageDownload::Handlers handlers;
    bool failed = false;

    void Fail() {
        std::error_code ec;
        fs::remove(job.path, ec);
        handlers.failed();
    }
};

}  // namespace

std::optional<int64_t> PackageDownload::AnnouncedLength(std::string_view header) {
    if (header.empty() ||
        !std::all_of(header.begin(), header.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(header.data(), header.data() + header.size(), value);
    if (ec != std::errc() || ptr != header.data() + header.size()) return std::nullopt;
    return value;
}


void PackageDownload::Start(const UpdateJob& job, Engine::MonoBehaviour* owner, Handlers handlers) {
    // Fragments are appended, so a file an interrupted download left behind must go first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(job.path, ec))) {
        fs::remove(job.path, ec);
        if (ec) {
            LogUtils::LogError("OnDownloadUpdateRes: cannot remove the earlier package file: " +
                               Engine::LogText::Escape(ec.message()));
        }
    }
    auto download = std::make_shared<DownloadState>();
    download->job = job;
    download->handlers = std::move(handlers);

    auto request = Net::HTTPRequest::Create(
        job.url, [download](Net::HTTPRequest& request, Net::HTTPResponse* response) {
            if (download->failed) return;
            std::error_code ec;
            if (response == nullptr) {
                FailureCause::Log(download->job.url,
                                  FailureCause::OfStream(request, Net::NetSettings::Current().lowSpeedTimeSeconds));
                download->Fail();
                return;
            }
            if (!response->IsSuccess()) {
                LogUtils::LogError(fmt::format("OnDownloadPackage Connect Error {0} ",
                                               Engine::LogText::Escape(response->Message())));
                FailureCause::Log(download->job.url,
                                  FailureCause::OfStream(request, Net::NetSettings::Current().lowSpeedTimeSeconds));
                download->Fail();
                return;
            }
            const std::string& path = download->job.path;
            if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
                LogUtils::LogError("OnDownloadPackage Connect Error File No Exist ");
                download->handlers.failed();
                return;
            }
            // The package must be whole before the unpack: what the server announced and what
            // the version list promised.
            const auto received = static_cast<int64_t>(fs::file_size(path, ec));
            const std::optional<std::string> header = response->GetFirstHeaderValue("Content-Length");
            const std::optional<int64_t> announced = header ? AnnouncedLength(*header) : std::nullopt;
            const int64_t listed = download->job.packageSize;
            std::optional<int64_t> expected;
            if (ec) {
                expected = listed;
            } else if (announced && *announced != received) {
                expected = announced;
            } else if (received != listed) {
                expected = listed;
            }
            if (expected) {
                LogUtils::LogError(fmt::format("OnDownloadPackage Size Error: received {} bytes, expected {}",
                                               ec ? -1 : received, *expected));
                download->Fail();
                return;
            }
            download->handlers.done();
        });
    request->OnDownloadProgress = [download](Net::HTTPRequest&, int64_t done, int64_t total) {
        download->handlers.progress(done, total);
    };
    request->OnStreamingData = [download](Net::HTTPRequest& r, Net::HTTPResponse&,
                                          std::span<const uint8_t> fragment) {
        if (download->failed) return;
        std::string problem;
        if (AppendFragment(download->job.path, fragment, problem)) {
            download->handlers.fragmentWritten();
            return;
        }
        // Abort drops this very callback: keep what is needed on the stack first.
        const std::shared_ptr<DownloadState> state = download;
        state->failed = true;
        r.Abort();
        LogUtils::LogError("OnDownloadPackage Write Error " + Engine::LogText::Escape(problem));
        FailureCause::Log("", FailureCause::OfFile("cannot write", state->job.path, problem));
        state->Fail();
    };
    request->StreamFragmentSize = kFragmentSize;
    request->DisableCache = true;
    if (owner != nullptr) request->SetOwner(owner);
    request->Send();
}
