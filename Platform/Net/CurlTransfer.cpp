#include "Platform/Net/CurlTransfer.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/NetworkPump.h"

namespace Net {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

struct StatusLineParts {
    long code = 0;
    std::string_view reason;
};

// A status line in the strict form: "HTTP/", a version of digits and dots, one blank, three
// digits of a code from 100 on, then the end or a blank and the reason phrase. Nothing for any
// other line (a code below 100 would read as "no answer" and pass for a success).
std::optional<StatusLineParts> ReadStrictStatusLine(std::string_view line) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (line.substr(0, 5) != "HTTP/") return std::nullopt;
    size_t at = 5;
    while (at < line.size() && (digit(line[at]) || line[at] == '.')) ++at;
    if (at == 5 || at >= line.size() || line[at] != ' ') return std::nullopt;
    ++at;
    if (line.size() < at + 3) return std::nullopt;
    StatusLineParts parts;
    for (size_t end = at + 3; at < end; ++at) {
        if (!digit(line[at])) return std::nullopt;
        parts.code = parts.code * 10 + (line[at] - '0');
    }
    if (parts.code < 100) return std::nullopt;
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') return std::nullopt;
    parts.reason = Trim(line.substr(at));
    return parts;
}

// The slot of an SSL context that points back at the transfer whose connection it verifies.
int TransferSlot() {
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

// The host part of a URL, without IPv6 brackets; empty when the URL has none.
std::string HostOf(const char* url) {
    std::string host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (parsed != nullptr && url != nullptr && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

// What one connection's verification found so far, kept on the SSL context.
struct CurlTransfer::Verification {
    CurlTransfer* transfer = nullptr;
    std::string host;
    unsigned errors = 0;
    // The first thing OpenSSL found wrong (X509_V_OK when nothing was), to name in the failure.
    int firstError = X509_V_OK;
    bool decided = false;
    bool accepted = false;
};

namespace {
// OpenSSL's verification callback: gathers what the chain and name checks found and, at the
// server's own certificate, asks the process-wide policy; a refusal ends the handshake.
int VerifyCertificate(int preverifyOk, X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* verification = ssl != nullptr ? static_cast<CurlTransfer::Verification*>(
                                              SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TransferSlot()))
                                        : nullptr;
    if (verification == nullptr) return 0;
    if (!preverifyOk) {
        const int error = X509_STORE_CTX_get_error(store);
        if (verification->firstError == X509_V_OK) verification->firstError = error;
        verification->errors |=
            (error == X509_V_ERR_HOSTNAME_MISMATCH || error == X509_V_ERR_IP_ADDRESS_MISMATCH)
                ? static_cast<unsigned>(Engine::SslPolicyErrors::RemoteCertificateNameMismatch)
                : static_cast<unsigned>(Engine::SslPolicyErrors::RemoteCertificateChainErrors);
    }
    // Errors further up the chain are gathered; the decision falls at the server's certificate.
    if (X509_STORE_CTX_get_error_depth(store) > 0) return 1;
    if (!verification->decided || verification->errors != 0) {
        verification->decided = true;
        verification->accepted = Engine::ServerCertificatePolicy::Accepts(
            {verification->host, static_cast<Engine::SslPolicyErrors>(verification->errors)});
    }
    return verification->accepted ? 1 : 0;
}

}  // namespace

bool CurlTransfer::certificateRefused() const {
    return std::any_of(verifications_.begin(), verifications_.end(),
                       [](const std::unique_ptr<Verification>& v) { return v->decided && !v->accepted; });
}

void CurlTransfer::SlistDeleter::operator()(curl_slist* list) const { curl_slist_free_all(list); }

CurlTransfer::CurlTransfer(std::string url) : url_(std::move(url)) {
    // libcurl would set itself up implicitly otherwise, and the pump's clean-up would not undo it.
    NetworkPump::Instance().InitLibrary();
    easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
}

void CurlTransfer::Configure(const Options& options) {
    const NetSettings& settings = NetSettings::Current();
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, a redirect may not fall back to plain http.
    const bool secure = url_.size() >= 8 && EqualsIgnoreCase(std::string_view(url_).substr(0, 8), "https://");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // The protocol list above is fixed by the first URL, so a request that began on http and was
    // sent on to https could still be sent back to http; the check before each request stops it.
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnPrerequest);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.empty())
        curl_easy_setopt(easy_, CURLOPT_CAINFO, settings.caBundlePath.c_str());
    // Every new connection is verified in full, so the certificate policy is always asked.
    curl_easy_setopt(easy_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &CurlTransfer::OnSslContext);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    if (options.totalTimeoutSeconds > 0)
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    if (options.failWhenStalled) {
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimitBytesPerSecond);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedTimeSeconds);
    }
    if (options.largeReceiveBuffer) curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kLargeReceiveBuffer);
    bodyLimit_ = options.bodyLimit;
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (options.noCache) {
        // The list must live as long as the handle: it is freed with the transfer.
        static const char* const kNoCache[] = {"Cache-Control: no-cache", "Pragma: no-cache"};
        curl_slist* list = nullptr;
        for (const char* line : kNoCache) list = curl_slist_append(list, line);
        noCacheHeaders_.reset(list);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, list);
    }
}

void CurlTransfer::MarkFinished(CURLcode result) {
    finished_ = true;
    result_ = result;
}

std::string CurlTransfer::failureText() const {
    for (const auto& verification : verifications_) {
        if (!verification->decided || verification->accepted) continue;
        std::string text = "The server's certificate was refused";
        if (verification->firstError != X509_V_OK)
            text += std::string(": ") + X509_verify_cert_error_string(verification->firstError);
        return text;
    }
    if (downgradeRefused_) return "A redirect from https to http was refused";
    if (statusLineRefused_) return "The server's status line is malformed";
    if (result_ == CURLE_OK) return {};
    std::string text = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_easy_strerror(result_);
    // libcurl's words for a failed connect do not say why; the system's do ("Connection refused").
    long osError = 0;
    if (result_ == CURLE_COULDNT_CONNECT && curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError) == CURLE_OK &&
        osError != 0) {
        text += std::string(" (") + std::strerror(static_cast<int>(osError)) + ")";
    }
    return text;
}

std::optional<std::string> CurlTransfer::Header(std::string_view name) const {
    for (const auto& [key, value] : headers_)
        if (EqualsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

int64_t CurlTransfer::contentLength() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    transfer->headerBytes_ += static_cast<int64_t>(length);
    const std::string_view line = Trim(std::string_view(data, length));
    // libcurl takes a line that starts with the protocol name in any letter case as a status
    // line, and one it cannot read as "200". Such a line starts a new response here too, and
    // only the strict form "HTTP/<version> <three digits>[ <reason>]" is taken: anything else
    // fails the transfer, so that no client takes an unreadable answer for a success.
    if (line.size() >= 5 && EqualsIgnoreCase(line.substr(0, 5), "HTTP/")) {
        // A new response (after a redirect or an interim answer) replaces the one before.
        transfer->headers_.clear();
        transfer->statusLine_ = std::string(line);
        transfer->status_ = 0;
        transfer->reason_.clear();
        const std::optional<StatusLineParts> parts = ReadStrictStatusLine(line);
        if (!parts) {
            transfer->statusLineRefused_ = true;
            return 0;
        }
        transfer->status_ = parts->code;
        transfer->reason_ = std::string(parts->reason);
        return length;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        transfer->headers_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                        std::string(Trim(line.substr(colon + 1))));
    return length;
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    if (transfer->bodyLimit_ > 0) {
        if (transfer->body_.size() > transfer->bodyLimit_) {
            // libcurl keeps these bytes and hands them over again when the pump resumes it.
            transfer->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // The whole bound at once: a growing buffer would hold its old and new storage together.
        if (transfer->body_.capacity() == 0)
            transfer->body_.reserve(transfer->bodyLimit_ + static_cast<size_t>(kLargeReceiveBuffer));
    }
    transfer->body_.insert(transfer->body_.end(), data, data + length);
    transfer->bytesReceived_ += static_cast<int64_t>(length);
    return length;
}

bool CurlTransfer::Resume() {
    if (!paused_ || (bodyLimit_ > 0 && body_.size() > bodyLimit_)) return false;
    // Cleared first: the write callback may run inside the call and pause the transfer again.
    paused_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);
    return true;
}

int CurlTransfer::OnPrerequest(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    char* scheme = nullptr;
    curl_easy_getinfo(transfer->easy_, CURLINFO_SCHEME, &scheme);
    const bool secure = scheme != nullptr && EqualsIgnoreCase(scheme, "https");
    if (secure) {
        transfer->reachedHttps_ = true;
    } else if (transfer->reachedHttps_) {
        // The connection is open but nothing has been sent on it.
        transfer->downgradeRefused_ = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

CURLcode CurlTransfer::OnSslContext(CURL* easy, void* sslContext, void* self) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    auto verification = std::make_unique<Verification>();
    verification->transfer = static_cast<CurlTransfer*>(self);
    verification->host = HostOf(effective != nullptr ? effective : verification->transfer->url_.c_str());
    // OpenSSL checks the name as well, so that the policy hears of a mismatch.
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
    if (IsIpAddress(verification->host))
        X509_VERIFY_PARAM_set1_ip_asc(param, verification->host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, verification->host.c_str(), 0);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &VerifyCertificate);
    // The context belongs to one connection of this transfer; the record goes with the transfer.
    SSL_CTX_set_ex_data(context, TransferSlot(), verification.get());
    auto* transfer = verification->transfer;
    transfer->verifications_.push_back(std::move(verification));
    return CURLE_OK;
}

}  // namespace Net
