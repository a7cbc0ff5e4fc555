#include "Platform/Net/CurlTransfer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// Whether a header line is a status line, which starts a new response.
bool StartsResponse(std::string_view line) {
    return line.size() >= 5 && EqualsIgnoreCase(line.substr(0, 5), "HTTP/");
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

// What the reader thread of a transfer with `ownThread` shares with the main thread. The reader
// writes the ring, the head and the counters under the mutex, and the main thread reads them
// under it; the ring's storage is only ever replaced by the main thread, between two pieces it
// hands on, so a piece taken with Front stays put while the client reads it.
struct CurlTransfer::Reader {
    std::thread thread;
    // The reader's own multi handle, with this transfer's easy handle only while it runs.
    CURLM* multi = nullptr;
    bool attached = false;
    // The pump's multi handle, woken when there is news for the main thread.
    CURLM* wake = nullptr;

    mutable std::mutex mutex;
    bool stop = false;
    bool resume = false;
    bool paused = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    Head head;
    uint64_t headVersion = 0;
    int64_t received = 0;
    int64_t contentLength = -1;
    size_t limit = 0;
    // The body: `held` bytes from `start` on, wrapping at `capacity`.
    std::unique_ptr<uint8_t[]> ring;
    size_t capacity = 0;
    size_t start = 0;
    size_t held = 0;

    // The main thread's own: the version of the head it took last, and a piece that wrapped.
    uint64_t seenHeadVersion = 0;
    std::vector<uint8_t> staging;
    // The reader thread's own: the connection's socket, and the main thread hears of the body every
    // `wakeEvery` bytes.
    curl_socket_t socket = CURL_SOCKET_BAD;
    int64_t wokeAt = 0;
    int64_t wakeEvery = 0;

    // Copies `length` held bytes from `offset` past the start into `into`; under the mutex.
    void CopyOut(size_t offset, size_t length, uint8_t* into) const {
        const size_t from = (start + offset) % capacity;
        const size_t first = std::min(length, capacity - from);
        std::memcpy(into, ring.get() + from, first);
        std::memcpy(into + first, ring.get(), length - first);
    }
};

namespace {

// The ring of a reader: the bound and one read of libcurl, rounded up to whole pieces.
size_t RingCapacity(size_t limit, size_t piece) {
    const size_t needed = limit + static_cast<size_t>(CurlTransfer::kLargeReceiveBuffer);
    const size_t unit = std::max<size_t>(1, piece);
    return (needed + unit - 1) / unit * unit;
}

}  // namespace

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
    StopReader();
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
    ownThread_ = options.ownThread;
    pieceSize_ = options.pieceSize;
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (options.ownThread) {
        // The reader acknowledges what it read before it waits, on the socket it learns here.
        curl_easy_setopt(easy_, CURLOPT_SOCKOPTFUNCTION, &CurlTransfer::OnSocketOpened);
        curl_easy_setopt(easy_, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, &CurlTransfer::OnSocketClosing);
        curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this);
    }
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
    for (const auto& [key, value] : head_.headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

int64_t CurlTransfer::contentLength() const {
    // The easy handle belongs to the reader thread while it runs.
    if (reader_) return contentLength_;
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

bool CurlTransfer::ReadHeaderLine(Head& head, std::string_view raw) {
    head.bytes += static_cast<int64_t>(raw.size());
    const std::string_view line = Trim(raw);
    // libcurl takes a line that starts with the protocol name in any letter case as a status
    // line, and one it cannot read as "200". Such a line starts a new response here too, and
    // only the strict form "HTTP/<version> <three digits>[ <reason>]" is taken: anything else
    // fails the transfer, so that no client takes an unreadable answer for a success.
    if (StartsResponse(line)) {
        // A new response (after a redirect or an interim answer) replaces the one before.
        head.headers.clear();
        head.statusLine = std::string(line);
        head.status = 0;
        head.reason.clear();
        const std::optional<StatusLineParts> parts = ReadStrictStatusLine(line);
        if (!parts) return false;
        head.status = parts->code;
        head.reason = std::string(parts->reason);
        return true;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        head.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                  std::string(Trim(line.substr(colon + 1))));
    return true;
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    const std::string_view raw(data, length);
    bool accepted = true;
    if (Reader* reader = transfer->reader_.get()) {
        const bool endOfHead = Trim(raw).empty();
        {
            std::lock_guard lock(reader->mutex);
            accepted = ReadHeaderLine(reader->head, raw);
            ++reader->headVersion;
            // A new response announces its own length (or none).
            if (StartsResponse(Trim(raw))) reader->contentLength = -1;
            if (endOfHead) {
                curl_off_t announced = -1;
                curl_easy_getinfo(transfer->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                reader->contentLength = announced;
            }
        }
        // The main thread hears of the head once it is whole.
        if (endOfHead) curl_multi_wakeup(reader->wake);
    } else {
        accepted = ReadHeaderLine(transfer->head_, raw);
    }
    if (!accepted) {
        transfer->statusLineRefused_ = true;
        return 0;
    }
    return length;
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    if (transfer->reader_) return transfer->OnBodyOfReader(data, length);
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

size_t CurlTransfer::OnBodyOfReader(const char* data, size_t length) {
    Reader& reader = *reader_;
    bool pause = false;
    bool wake = false;
    {
        std::lock_guard lock(reader.mutex);
        if ((reader.limit > 0 && reader.held > reader.limit) || reader.held + length > reader.capacity) {
            // As on the main thread: libcurl keeps these bytes until the main thread resumes it.
            reader.paused = true;
            pause = true;
            wake = true;
        } else {
            const size_t at = (reader.start + reader.held) % reader.capacity;
            const size_t first = std::min(length, reader.capacity - at);
            std::memcpy(reader.ring.get() + at, data, first);
            std::memcpy(reader.ring.get(), data + first, length - first);
            reader.held += length;
            reader.received += static_cast<int64_t>(length);
            if (reader.contentLength < 0) {
                curl_off_t announced = -1;
                curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                reader.contentLength = announced;
            }
            if (reader.received - reader.wokeAt >= reader.wakeEvery) {
                reader.wokeAt = reader.received;
                wake = true;
            }
        }
    }
    if (wake) curl_multi_wakeup(reader.wake);
    return pause ? CURL_WRITEFUNC_PAUSE : length;
}

void CurlTransfer::StartReader(CURLM* wake) {
    if (reader_ || easy_ == nullptr) return;
    reader_ = std::make_unique<Reader>();
    Reader& reader = *reader_;
    reader.wake = wake;
    reader.limit = bodyLimit_;
    reader.capacity = RingCapacity(bodyLimit_, pieceSize_);
    // Not value-initialised: the pages of the ring count as memory only once the body reaches them.
    reader.ring.reset(new uint8_t[reader.capacity]);
    reader.wakeEvery = static_cast<int64_t>(std::clamp<size_t>(pieceSize_, 64 * 1024, 1024 * 1024));
    reader.multi = curl_multi_init();
    curl_multi_add_handle(reader.multi, easy_);
    reader.attached = true;
    reader.thread = std::thread([this] { RunReader(); });
}

void CurlTransfer::RunReader() {
    Reader& reader = *reader_;
    for (;;) {
        bool resume = false;
        {
            std::lock_guard lock(reader.mutex);
            if (reader.stop) return;
            resume = reader.resume;
            reader.resume = false;
        }
        // Outside the lock: libcurl hands over the bytes it kept from inside the call.
        if (resume) curl_easy_pause(easy_, CURLPAUSE_CONT);
        int running = 0;
        curl_multi_perform(reader.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(reader.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(reader.multi, easy_);
            {
                std::lock_guard lock(reader.mutex);
                reader.attached = false;
                reader.done = true;
                reader.result = result;
            }
            curl_multi_wakeup(reader.wake);
            return;
        }
        AcknowledgeNow();
        // Woken by the main thread to resume or stop; a paused transfer waits here.
        curl_multi_poll(reader.multi, nullptr, 0, 1000, nullptr);
    }
}

void CurlTransfer::AcknowledgeNow() {
#ifdef TCP_QUICKACK
    // Everything that waited has been read: the acknowledgement goes out now rather than after
    // the receiver's delay (up to 40 ms). A server that holds back its last short segment until
    // what it sent is acknowledged (Nagle's algorithm) would otherwise end many a body that late.
    // The option is not sticky, so it is set before every wait.
    const curl_socket_t socket = reader_->socket;
    if (socket != CURL_SOCKET_BAD) {
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
#endif
}

int CurlTransfer::OnSocketOpened(void* self, curl_socket_t socket, curlsocktype purpose) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (purpose == CURLSOCKTYPE_IPCXN && transfer->reader_) transfer->reader_->socket = socket;
    return CURL_SOCKOPT_OK;
}

int CurlTransfer::OnSocketClosing(void* self, curl_socket_t socket) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (transfer->reader_ && transfer->reader_->socket == socket) transfer->reader_->socket = CURL_SOCKET_BAD;
    return ::close(socket);
}

void CurlTransfer::StopReader() {
    if (!reader_ || !reader_->thread.joinable()) return;
    Reader& reader = *reader_;
    {
        std::lock_guard lock(reader.mutex);
        reader.stop = true;
    }
    curl_multi_wakeup(reader.multi);
    reader.thread.join();
    // The thread is gone: its handles are the main thread's again.
    if (reader.attached) curl_multi_remove_handle(reader.multi, easy_);
    reader.attached = false;
    curl_multi_cleanup(reader.multi);
    reader.multi = nullptr;
}

void CurlTransfer::Collect() {
    if (!reader_ || finished_) return;
    Reader& reader = *reader_;
    bool done = false;
    CURLcode result = CURLE_OK;
    {
        std::lock_guard lock(reader.mutex);
        if (reader.headVersion != reader.seenHeadVersion) {
            head_ = reader.head;
            reader.seenHeadVersion = reader.headVersion;
        }
        bytesReceived_ = reader.received;
        visible_ = reader.held;
        contentLength_ = reader.contentLength;
        paused_ = reader.paused;
        done = reader.done;
        result = reader.result;
    }
    if (done) {
        StopReader();
        MarkFinished(result);
    }
}

size_t CurlTransfer::heldBytes() const { return reader_ ? visible_ : body_.size() - taken_; }

std::span<const uint8_t> CurlTransfer::Front(size_t length) {
    if (!reader_) return {body_.data() + taken_, std::min(length, body_.size() - taken_)};
    Reader& reader = *reader_;
    std::lock_guard lock(reader.mutex);
    length = std::min(length, visible_);
    if (reader.start + length <= reader.capacity) return {reader.ring.get() + reader.start, length};
    // A piece across the ring's end is copied into one piece.
    reader.staging.resize(length);
    reader.CopyOut(0, length, reader.staging.data());
    return {reader.staging.data(), length};
}

void CurlTransfer::Drop(size_t length) {
    if (!reader_) {
        taken_ += std::min(length, body_.size() - taken_);
        return;
    }
    Reader& reader = *reader_;
    bool resume = false;
    {
        std::lock_guard lock(reader.mutex);
        length = std::min(length, visible_);
        visible_ -= length;
        reader.start = (reader.start + length) % reader.capacity;
        reader.held -= length;
        // An empty ring starts over at its beginning, so that the next pieces lie in one piece.
        if (reader.held == 0) reader.start = 0;
        resume = reader.paused && (reader.limit == 0 || reader.held <= reader.limit);
    }
    // A reader paused at its bound reads on as soon as there is room again, while the client
    // takes the rest of what it holds, rather than after the pump.
    if (resume) Resume();
}

void CurlTransfer::Compact() {
    if (Reader* reader = reader_.get()) {
        // What is left after the whole pieces were taken moves to the ring's start: the pieces
        // that follow lie in one piece, and the ring's pages are touched only as far as the body
        // that waits reaches (a pumped transfer that keeps up holds little).
        std::lock_guard lock(reader->mutex);
        if (reader->start != 0 && reader->start + reader->held <= reader->capacity &&
            reader->held <= std::max<size_t>(pieceSize_, 1024 * 1024)) {
            std::memmove(reader->ring.get(), reader->ring.get() + reader->start, reader->held);
            reader->start = 0;
        }
        return;
    }
    if (taken_ == 0) return;
    body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
}

void CurlTransfer::TakeBody(std::vector<uint8_t>& into) {
    if (!reader_) {
        into.insert(into.end(), body_.begin() + static_cast<std::ptrdiff_t>(taken_), body_.end());
        body_.clear();
        taken_ = 0;
        return;
    }
    Reader& reader = *reader_;
    const size_t length = visible_;
    const size_t at = into.size();
    into.resize(at + length);
    {
        std::lock_guard lock(reader.mutex);
        reader.CopyOut(0, length, into.data() + at);
    }
    Drop(length);
}

void CurlTransfer::SetBodyLimit(size_t bytes) {
    bodyLimit_ = bytes;
    if (!reader_) return;
    Reader& reader = *reader_;
    std::lock_guard lock(reader.mutex);
    reader.limit = bytes;
    const size_t needed = RingCapacity(bytes, pieceSize_);
    if (needed <= reader.capacity) return;
    // A larger bound needs a larger ring; the held bytes move to its start. Only here, between
    // pieces, is the storage replaced (the reader writes it under the lock).
    std::unique_ptr<uint8_t[]> ring(new uint8_t[needed]);
    reader.CopyOut(0, reader.held, ring.get());
    reader.ring = std::move(ring);
    reader.capacity = needed;
    reader.start = 0;
}

void CurlTransfer::ReleaseBody() {
    std::vector<uint8_t>().swap(body_);
    taken_ = 0;
    visible_ = 0;
    if (reader_) {
        StopReader();
        reader_.reset();
    }
}

bool CurlTransfer::Resume() {
    if (Reader* reader = reader_.get()) {
        {
            std::lock_guard lock(reader->mutex);
            if (!reader->paused || reader->done || !reader->thread.joinable() ||
                (reader->limit > 0 && reader->held > reader->limit)) {
                return false;
            }
            reader->paused = false;
            reader->resume = true;
        }
        paused_ = false;
        curl_multi_wakeup(reader->multi);
        return true;
    }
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
