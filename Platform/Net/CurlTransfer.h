#pragma once

// One GET over libcurl: the easy handle, its options and the buffers libcurl's callbacks fill.
// Both clients build on it; the network pump drives it.
//
// libcurl's callbacks only copy bytes here (status line, headers, body pieces); the clients read
// them from their `deliver` step, which the pump runs each frame on the main thread. Every
// transfer allows http and https only, for the request and for redirects, refuses a redirect
// from https to http (also one that follows a redirect from http to https), verifies the
// server's certificate chain and host name against the CA bundle setting, and asks the
// process-wide certificate policy about the result; a refused certificate fails the transfer,
// and so does a status line not in the strict "HTTP/<version> <three digits>" form.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Net {

class CurlTransfer {
public:
    struct Options {
        // The whole transfer may take this long; 0 for no limit.
        long totalTimeoutSeconds = 0;
        // Fail a transfer that stalls (NetSettings' low-speed limit and time).
        bool failWhenStalled = false;
        // Ask caches on the way not to answer from a stored copy.
        bool noCache = false;
        // Read from the connection in large pieces (kLargeReceiveBuffer bytes), for a streamed
        // body that may be large; libcurl's default is 16 KiB, and it reads at most about a
        // hundred pieces each time the pump lets it move data.
        bool largeReceiveBuffer = false;
        // Pause the transfer while it holds more than this many body bytes its client has not
        // taken (see `SetBodyLimit`); 0 holds any amount. A streamed body is bounded, so that
        // reading ahead between frames holds little; a whole body is the response and is not.
        size_t bodyLimit = 0;
    };

    // The receive buffer of a transfer with `largeReceiveBuffer`: the most libcurl takes.
    static constexpr long kLargeReceiveBuffer = 512 * 1024;
    // What a streamed transfer may hold between two pumps: with two 1 MiB fragments the client
    // holds and libcurl's own buffers, a download stays within 16 MiB + two fragments of memory.
    static constexpr size_t kStreamBodyLimit = 14 * 1024 * 1024;

    // What the certificate check of one TLS connection found (defined with the check).
    struct Verification;

    explicit CurlTransfer(std::string url);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Sets every option of the easy handle from `options` and the current NetSettings.
    void Configure(const Options& options);

    CURL* handle() const { return easy_; }
    const std::string& url() const { return url_; }

    // Run by the pump each frame while the transfer is registered, after libcurl has moved data.
    // Returns true when the client is done with the transfer (the pump then lets it go).
    std::function<bool(CurlTransfer&)> deliver;
    // Optional: run by the pump after each time libcurl moved data within the frame's pump, before
    // `deliver`, for a client that hands over body bytes as they arrive, so that a pump that moves
    // much holds little. Progress and completion wait for `deliver`.
    std::function<void(CurlTransfer&)> stream;

    // Filled by the pump when libcurl reports the transfer complete.
    void MarkFinished(CURLcode result);
    bool finished() const { return finished_; }
    CURLcode result() const { return result_; }
    // The failure in words: libcurl's text, or the refusal of a certificate (with what the
    // verification found wrong, when it found something) or of a redirect back to http.
    std::string failureText() const;
    bool timedOut() const { return finished_ && result_ == CURLE_OPERATION_TIMEDOUT; }
    bool certificateRefused() const;

    // The final response (after redirects): 0 until a status line arrived.
    long status() const { return status_; }
    const std::string& reason() const { return reason_; }
    const std::string& statusLine() const { return statusLine_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    // The first value of a header, names compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;

    // Body bytes received and not yet taken by the client. A bounded transfer holds at most its
    // limit and one read of libcurl (kLargeReceiveBuffer bytes at most).
    std::vector<uint8_t>& body() { return body_; }
    // Another bound (0 for none); a client whose pieces grow past the bound raises it to the
    // piece's size, so that a paused transfer always holds a piece its client can take.
    void SetBodyLimit(size_t bytes) { bodyLimit_ = bytes; }
    size_t bodyLimit() const { return bodyLimit_; }
    // Whether the write callback paused the transfer because it held more than its bound: libcurl
    // then reads nothing more for it (and does not count it as stalled) until `Resume`.
    bool paused() const { return paused_; }
    // Lets a paused transfer move again once its client took enough of the body to be within its
    // bound; does nothing otherwise. libcurl may hand over the bytes it kept from inside this call.
    // Returns whether the transfer was let go on.
    bool Resume();
    // Frees the body's storage; the pump does it once the client is done with the transfer, so
    // that the storage of what was read ahead is not held while the client goes on.
    void ReleaseBody() { std::vector<uint8_t>().swap(body_); }
    int64_t bytesReceived() const { return bytesReceived_; }
    // Header and body bytes libcurl handed over so far: the pump's measure of movement.
    int64_t bytesMoved() const { return headerBytes_ + bytesReceived_; }
    // The announced length of the body, -1 when unknown.
    int64_t contentLength() const;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static CURLcode OnSslContext(CURL* easy, void* sslContext, void* self);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

    struct SlistDeleter {
        void operator()(curl_slist* list) const;
    };

    std::string url_;
    CURL* easy_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    long status_ = 0;
    std::string reason_;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<uint8_t> body_;
    size_t bodyLimit_ = 0;
    bool paused_ = false;
    int64_t bytesReceived_ = 0;
    int64_t headerBytes_ = 0;
    // Whether a request of this transfer went out over https, and whether a later one over plain
    // http was stopped for it.
    bool reachedHttps_ = false;
    bool downgradeRefused_ = false;
    bool statusLineRefused_ = false;
    std::unique_ptr<curl_slist, SlistDeleter> noCacheHeaders_;
    // One record per TLS connection this transfer opened; freed after the easy handle.
    std::vector<std::unique_ptr<Verification>> verifications_;
};

}  // namespace Net
