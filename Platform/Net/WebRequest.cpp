/*
 * Runs a single GET on top of the shared network pump. SendWebRequest builds a transfer and
 * registers it, each pump calls Deliver to move newly arrived bytes into the download buffer, and
 * the final call records status and error. The sent and disposed flags make the path one-way: one
 * send per object, and none after Dispose.
 */
#include "Platform/Net/WebRequest.h"

#include "Platform/Net/NetworkPump.h"

namespace Net {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest() { Dispose(); }

void WebRequest::SendWebRequest() {
    if (sent_ || disposed_) return;
    sent_ = true;
    transfer_ = std::make_shared<CurlTransfer>(url_);
    CurlTransfer::Options options;
    // A negative time-out is treated like 0, no limit.
    options.totalTimeoutSeconds = timeout > 0 ? timeout : 0;
    transfer_->Configure(options);
    // The step holds the transfer, not the request: dropping the request aborts it.
    transfer_->deliver = [this](CurlTransfer& transfer) { return Deliver(transfer); };
    NetworkPump::Instance().Add(transfer_);
}

bool WebRequest::Deliver(CurlTransfer& transfer) {
    if (!transfer.body().empty()) {
        download_.data_.insert(download_.data_.end(), transfer.body().begin(), transfer.body().end());
        transfer.body().clear();
    }
    if (!transfer.finished()) return false;
    responseCode_ = transfer.status();
    if (transfer.result() != CURLE_OK) {
        error_ = transfer.timedOut() ? "Request timeout" : transfer.failureText();
        if (error_.empty()) error_ = "Request failed";
    } else if (transfer.status() >= 400) {
        error_ = transfer.statusLine().empty() ? "HTTP/1.1 " + std::to_string(transfer.status())
                                               : transfer.statusLine();
    }
    done_ = true;
    return true;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    if (!transfer_) return std::nullopt;
    return transfer_->Header(name);
}

// Does nothing the second time, so the destructor can follow an explicit call. Removing the
// transfer ends delivery, whose step writes through a raw `this`; transfer_ itself is kept, so
// GetResponseHeader can still ask it.
void WebRequest::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (transfer_) NetworkPump::Instance().Remove(transfer_.get());
    download_.data_.clear();
    download_.data_.shrink_to_fit();
}

}  // namespace Net
