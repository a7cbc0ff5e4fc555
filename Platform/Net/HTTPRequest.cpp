#include "Platform/Net/HTTPRequest.h"

#include <algorithm>
#include <exception>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Net/NetworkPump.h"

namespace Net {

std::shared_ptr<HTTPRequest> HTTPRequest::Create(std::string url, FinishedCallback onFinished) {
    return std::shared_ptr<HTTPRequest>(new HTTPRequest(std::move(url), std::move(onFinished)));
}

HTTPRequest::HTTPRequest(std::string url, FinishedCallback onFinished)
    : url_(std::move(url)), onFinished_(std::move(onFinished)) {}

HTTPRequest::~HTTPRequest() {
    if (transfer_) NetworkPump::Instance().Remove(transfer_.get());
}

void HTTPRequest::SetOwner(Engine::Object* owner) {
    // Tells a request that never had an owner from one whose owner is gone; owner_ alone would be
    // null in both cases.
    hasOwner_ = true;
    owner_ = Engine::WeakRef<Engine::Object>(owner);
}

void HTTPRequest::Send() {
    if (state_ != States::Initial) return;
    state_ = States::Processing;
    transfer_ = std::make_shared<CurlTransfer>(url_);
    CurlTransfer::Options options;
    options.failWhenStalled = true;
    options.noCache = DisableCache;
    // A streamed body is the large kind (an update package): read it in large pieces.
    options.largeReceiveBuffer = static_cast<bool>(OnStreamingData);
    // And it is held within a bound between pumps; a whole body is the response and is not.
    if (OnStreamingData) options.bodyLimit = StreamBodyLimit();
    // Read on a thread of its own, so that receiving runs while the main thread writes what came.
    options.ownThread = static_cast<bool>(OnStreamingData);
    options.pieceSize = StreamFragmentSize;
    transfer_->Configure(options);
    // The pump holds the transfer and, through this step, the request, until it finishes.
    transfer_->deliver = [self = shared_from_this()](CurlTransfer& transfer) {
        return self->Deliver(transfer);
    };
    transfer_->stream = [weak = weak_from_this()](CurlTransfer& transfer) {
        if (const std::shared_ptr<HTTPRequest> self = weak.lock()) self->Stream(transfer);
    };
    NetworkPump::Instance().Add(transfer_);
}

void HTTPRequest::Abort() {
    if (state_ != States::Processing) return;
    state_ = States::Aborted;
    if (transfer_) NetworkPump::Instance().Remove(transfer_.get());
    onFinished_ = nullptr;
    OnDownloadProgress = nullptr;
    OnStreamingData = nullptr;
}

void HTTPRequest::Guarded(const char* what, const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& error) {
        Engine::Debug::LogException(std::string("HTTPRequest ") + what +
                                    " callback raised: " + Engine::LogText::Escape(error.what()));
    } catch (...) {
        Engine::Debug::LogException(std::string("HTTPRequest ") + what +
                                    " callback raised an exception of unknown type");
    }
}

void HTTPRequest::DeliverFragments(CurlTransfer& transfer, bool last) {
    const size_t size = std::max<size_t>(1, StreamFragmentSize);
    // A callback may end the request or destroy its owner; no fragment follows either. Each
    // fragment is dropped once its callback returned, so a reader thread may refill its room.
    for (;;) {
        const size_t held = transfer.heldBytes();
        if (!OnStreamingData || state_ != States::Processing || OwnerGone() ||
            !(held >= size || (last && held > 0))) {
            break;
        }
        const std::span<const uint8_t> fragment = transfer.Front(std::min(size, held));
        Guarded("streamed data", [&] { OnStreamingData(*this, response_, fragment); });
        transfer.Drop(fragment.size());
    }
    transfer.Compact();
}

void HTTPRequest::TakeStatus(const CurlTransfer& transfer) {
    if (transfer.status() == 0) return;
    response_.statusCode_ = static_cast<int>(transfer.status());
    response_.message_ = transfer.reason();
    if (response_.headers_.size() != transfer.headers().size()) response_.headers_ = transfer.headers();
}

size_t HTTPRequest::StreamBodyLimit() const {
    // Never below one fragment: a paused transfer must hold a whole fragment to hand over.
    return std::max(CurlTransfer::kStreamBodyLimit, StreamFragmentSize);
}

void HTTPRequest::Stream(CurlTransfer& transfer) {
    // An owner that is gone is noticed by Deliver, which aborts the request at the frame's end.
    if (state_ != States::Processing || OwnerGone()) return;
    // The fragment size may have been changed since the send.
    if (transfer.bodyLimit() != 0) transfer.SetBodyLimit(StreamBodyLimit());
    TakeStatus(transfer);
    // Whole fragments only: the last, shorter one waits for the transfer's end in Deliver.
    if (OnStreamingData && response_.IsSuccess()) DeliverFragments(transfer, false);
}

bool HTTPRequest::Deliver(CurlTransfer& transfer) {
    // Keeps the request alive while its own callbacks run, whatever they release.
    const std::shared_ptr<HTTPRequest> self = shared_from_this();
    // Whether the request has ended, also by a callback that destroyed its owner (then no other
    // callback follows).
    const auto ended = [this] {
        if (state_ == States::Processing && OwnerGone()) Abort();
        return state_ != States::Processing;
    };
    if (ended()) return true;
    TakeStatus(transfer);
    const bool streaming = OnStreamingData && response_.IsSuccess();
    if (streaming) {
        DeliverFragments(transfer, transfer.finished() && transfer.result() == CURLE_OK);
    } else if (transfer.heldBytes() > 0) {
        transfer.TakeBody(response_.data_);
    }
    if (ended()) return true;
    if (OnDownloadProgress && transfer.bytesReceived() != reportedBytes_ && transfer.bytesReceived() > 0) {
        reportedBytes_ = transfer.bytesReceived();
        const int64_t total = transfer.contentLength();
        Guarded("progress", [&] { OnDownloadProgress(*this, reportedBytes_, total); });
        if (ended()) return true;
    }
    if (!transfer.finished()) return false;

    FinishedCallback onFinished = std::move(onFinished_);
    onFinished_ = nullptr;
    OnDownloadProgress = nullptr;
    OnStreamingData = nullptr;
    if (transfer.result() == CURLE_OK && transfer.status() != 0) {
        response_.headers_ = transfer.headers();
        hasResponse_ = true;
        state_ = States::Finished;
        if (onFinished) Guarded("finished", [&] { onFinished(*this, &response_); });
    } else {
        state_ = transfer.timedOut() ? States::TimedOut : States::Error;
        exception_ = transfer.failureText();
        if (exception_.empty()) exception_ = "The request ended without a response";
        response_ = HTTPResponse{};
        if (onFinished) Guarded("finished", [&] { onFinished(*this, nullptr); });
    }
    return true;
}

}  // namespace Net
