#pragma once

// The engine's one-shot GET: send it, then poll `isDone` (a routine waits with WaitUntil). Once
// done, `error` is empty on success and otherwise says what failed: the transport, the time-out,
// or an HTTP status of 400 or more (then the body is still there). Redirects are followed within
// http and https; a redirect from https to http fails.
//
//   std::shared_ptr<Net::WebRequest> request = Net::WebRequest::Get(url);
//   request->timeout = 30;
//   request->SendWebRequest();
//   co_await Engine::WaitUntil([request] { return request->isDone(); });
//   if (request->error().empty()) use(request->downloadHandler()->data());
//   request->Dispose();
//
// The request moves only while the player pumps the network (frame phase 4); it is never done
// inside the send. `Dispose` (or dropping the last reference) aborts a request still in flight.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Net/CurlTransfer.h"
#include "Platform/Net/DownloadHandler.h"

namespace Net {

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // The whole request may take this many seconds; 0 for no limit.
    int timeout = 0;

    void SendWebRequest();
    bool isDone() const { return done_; }
    // Empty while in flight and on success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    // The body received so far (all of it once done); null after Dispose.
    DownloadHandler* downloadHandler() { return disposed_ ? nullptr : &download_; }
    // The first value of a response header, the name compared without regard to case.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const std::string& url() const { return url_; }

    // Aborts the request if it is in flight and lets go of its buffers.
    void Dispose();

private:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    bool Deliver(CurlTransfer& transfer);

    std::string url_;
    std::shared_ptr<CurlTransfer> transfer_;
    DownloadHandler download_;
    std::string error_;
    long responseCode_ = 0;
    bool sent_ = false;
    bool done_ = false;
    bool disposed_ = false;
};

}  // namespace Net
