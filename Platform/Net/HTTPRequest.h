#pragma once

// The streaming HTTP client: one GET with a finished callback, an optional progress callback and
// an optional streamed-data callback that receives the body in fragments of `StreamFragmentSize`
// bytes (the last one shorter). libcurl hands over small pieces; the request gathers them, so a
// 1 MiB fragment size means one callback per MiB.
//
//   auto request = Net::HTTPRequest::Create(url, [](Net::HTTPRequest& r, Net::HTTPResponse* response) {
//       if (response != nullptr && response->IsSuccess()) use(response->Data());
//   });
//   request->SetOwner(this);  // dropped silently once the owner is destroyed
//   request->Send();
//
// Every callback runs on the main thread from the network pump (frame phase 4), never inside
// `Send`: fragments as bytes arrive (several a frame when the connection is fast), progress at
// most once a frame, then the finished callback once, with the
// response, or with none when the transfer failed (no connection, time-out, a refused
// certificate or scheme, a dropped connection). Only a successful response (2xx, 304) streams
// its body; any other keeps its body in the response. A callback that raises is logged at
// exception level and the request goes on.
//
// Time-outs come from NetSettings: connecting may take 15 s, and a transfer that moves under
// 1 byte per second for 30 s fails. Protocols http and https only, for the request and
// redirects; a redirect from https to http fails. The pump holds the request until it finishes;
// `Abort` stops it without a callback. Main thread only. A streamed request's connection is read
// by a thread of its own (see CurlTransfer), so the body moves while the main thread writes the
// fragments it was handed; every callback still runs on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "Platform/Engine/Object.h"
#include "Platform/Net/CurlTransfer.h"
#include "Platform/Net/HTTPResponse.h"

namespace Net {

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
public:
    enum class States { Initial, Processing, Finished, Error, TimedOut, Aborted };

    using FinishedCallback = std::function<void(HTTPRequest& request, HTTPResponse* response)>;
    using ProgressCallback = std::function<void(HTTPRequest& request, int64_t done, int64_t total)>;
    using StreamingCallback =
        std::function<void(HTTPRequest& request, HTTPResponse& response, std::span<const uint8_t> fragment)>;

    static std::shared_ptr<HTTPRequest> Create(std::string url, FinishedCallback onFinished);
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;
    ~HTTPRequest();

    // Bytes done and the announced total (-1 when the server did not announce one).
    ProgressCallback OnDownloadProgress;
    // When set, a successful response's body arrives here in fragments instead of in Data().
    StreamingCallback OnStreamingData;
    size_t StreamFragmentSize = 4096;
    // Off by default; on, the request asks caches on the way for a fresh answer.
    bool DisableCache = false;

    // The request is dropped, with no callback, once this object is destroyed.
    void SetOwner(Engine::Object* owner);

    void Send();
    // Stops the request; no callback follows.
    void Abort();

    const std::string& Uri() const { return url_; }
    States State() const { return state_; }
    // What failed, when the request ended without a response.
    const std::string& Exception() const { return exception_; }
    HTTPResponse* Response() { return hasResponse_ ? &response_ : nullptr; }

private:
    HTTPRequest(std::string url, FinishedCallback onFinished);
    bool Deliver(CurlTransfer& transfer);
    // Hands over the whole fragments that arrived; the pump runs it after each pass of libcurl.
    void Stream(CurlTransfer& transfer);
    // What a streamed transfer may hold between pumps.
    size_t StreamBodyLimit() const;
    // The status line and headers of the response so far.
    void TakeStatus(const CurlTransfer& transfer);
    bool OwnerGone() const { return hasOwner_ && owner_.get() == nullptr; }
    void DeliverFragments(CurlTransfer& transfer, bool last);
    void Guarded(const char* what, const std::function<void()>& callback);

    std::string url_;
    FinishedCallback onFinished_;
    std::shared_ptr<CurlTransfer> transfer_;
    bool hasOwner_ = false;
    Engine::WeakRef<Engine::Object> owner_;
    States state_ = States::Initial;
    std::string exception_;
    HTTPResponse response_;
    bool hasResponse_ = false;
    int64_t reportedBytes_ = -1;
};

}  // namespace Net
