#pragma once

// One GET over libcurl: the easy handle, its options and the buffers libcurl's callbacks fill.
// Both clients build on it; the network pump drives it.
//
// libcurl's callbacks only copy bytes here (status line, headers, body pieces); the clients read
// them from their `deliver` step, which the pump runs each frame on the main thread.
//
// A transfer with `ownThread` (a streamed body, the large kind) is read by a thread of its own:
// receiving and decrypting take most of the CPU time of a fast download, and on the main thread
// they came on top of the clients' fragment callbacks (writing the package), so that a download
// moved at the speed of both one after the other. The reader thread runs the easy handle in a
// multi handle of its own and copies the body into a ring of fixed size (the bound and one read of
// libcurl); the main thread takes the status, headers, counters and the end from it in `Collect`
// (run by the pump) and hands the body on from the ring, so every client step still runs on the
// main thread at the pump's phase. The reader pauses the transfer when the ring holds more than
// the bound, as a main-thread transfer does, and resumes it when the main thread asks. `StopReader`
// (Remove, the pump's shutdown, the destructor) stops and joins the thread; no libcurl callback
// runs after it. Every
// transfer allows http and https only, for the request and for redirects, refuses a redirect
// from https to http (also one that follows a redirect from http to https), verifies the
// server's certificate chain and host name against the CA bundle setting, and asks the
// process-wide certificate policy about the result; a refused certificate fails the transfer,
// and so does a status line not in the strict "HTTP/<version> <three digits>" form.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
        // Read on a thread of its own (see above); for a streamed body, with `bodyLimit` set.
        bool ownThread = false;
        // The size of the pieces the client takes from the front of the body: the ring is made a
        // multiple of it, so that a piece never wraps around its end and is handed on in place.
        size_t pieceSize = 0;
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
    long status() const { return head_.status; }
    const std::string& reason() const { return head_.reason; }
    const std::string& statusLine() const { return head_.statusLine; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return head_.headers; }
    // The first value of a header, names compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;

    // Body bytes received and not yet taken by the client, of a transfer on the main thread. A
    // bounded transfer holds at most its limit and one read of libcurl (kLargeReceiveBuffer bytes
    // at most).
    std::vector<uint8_t>& body() { return body_; }
    // The same for either kind of transfer: how many body bytes wait (of a reader's, those it had
    // at the last Collect, so that what the main thread sees changes at the pump's phase only,
    // as with a transfer on the main thread); the first `length` of them
    // (at most heldBytes()) in one piece, valid until the next Drop, Compact, TakeBody,
    // SetBodyLimit or ReleaseBody; and dropping the first `length` once the client has them. A
    // transfer on the main thread drops them from its vector at the next `Compact`; a reader's
    // ring moves a short rest to its start there.
    size_t heldBytes() const;
    std::span<const uint8_t> Front(size_t length);
    void Drop(size_t length);
    void Compact();
    // Appends every waiting body byte to `into` and drops them.
    void TakeBody(std::vector<uint8_t>& into);
    // Another bound (0 for none); a client whose pieces grow past the bound raises it to the
    // piece's size, so that a paused transfer always holds a piece its client can take.
    void SetBodyLimit(size_t bytes);
    size_t bodyLimit() const { return bodyLimit_; }

    // Whether the transfer reads on a thread of its own (Options::ownThread).
    bool ownThread() const { return ownThread_; }
    // Starts the reader thread; `wake` is the pump's multi handle, woken (curl_multi_wakeup) when
    // the reader has news for the main thread: the head of the response, a piece of the body, a
    // pause, the end.
    void StartReader(CURLM* wake);
    // Stops and joins the reader thread and lets go of its multi handle; the received body stays.
    // Does nothing when no reader runs.
    void StopReader();
    // Takes what the reader found since the last call: status line and headers, byte counts,
    // the pause and the end (then the reader is joined and the transfer marked finished).
    void Collect();
    // Whether the write callback paused the transfer because it held more than its bound: libcurl
    // then reads nothing more for it (and does not count it as stalled) until `Resume`. For a
    // transfer on its own thread, as of the last Collect.
    bool paused() const { return paused_; }
    // Lets a paused transfer move again once its client took enough of the body to be within its
    // bound; does nothing otherwise. libcurl may hand over the bytes it kept from inside this call.
    // Returns whether the transfer was let go on.
    bool Resume();
    // Frees the body's storage; the pump does it once the client is done with the transfer, so
    // that the storage of what was read ahead is not held while the client goes on.
    void ReleaseBody();
    int64_t bytesReceived() const { return bytesReceived_; }
    // Header and body bytes libcurl handed over so far: the pump's measure of movement.
    int64_t bytesMoved() const { return head_.bytes + bytesReceived_; }
    // The announced length of the body, -1 when unknown.
    int64_t contentLength() const;

private:
    // The status line and headers of the latest response, and the header bytes so far.
    struct Head {
        long status = 0;
        std::string reason;
        std::string statusLine;
        std::vector<std::pair<std::string, std::string>> headers;
        int64_t bytes = 0;
    };
    // What the reader thread shares with the main thread (defined with the reader).
    struct Reader;

    // Reads one header line into `head`; false for a status line not in the strict form.
    static bool ReadHeaderLine(Head& head, std::string_view raw);
    // The reader thread's loop.
    void RunReader();
    // Sends the connection's pending acknowledgement at once (before the reader waits).
    void AcknowledgeNow();
    size_t OnBodyOfReader(const char* data, size_t length);

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static CURLcode OnSslContext(CURL* easy, void* sslContext, void* self);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);
    static int OnSocketOpened(void* self, curl_socket_t socket, curlsocktype purpose);
    static int OnSocketClosing(void* self, curl_socket_t socket);

    struct SlistDeleter {
        void operator()(curl_slist* list) const;
    };

    std::string url_;
    CURL* easy_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    Head head_;
    std::vector<uint8_t> body_;
    // Bytes at the front of body_ the client has taken, dropped at the next Compact.
    size_t taken_ = 0;
    size_t bodyLimit_ = 0;
    bool ownThread_ = false;
    size_t pieceSize_ = 0;
    int64_t contentLength_ = -1;
    std::unique_ptr<Reader> reader_;
    // Of a reader's body: the bytes it held at the last Collect, less those dropped since.
    size_t visible_ = 0;
    bool paused_ = false;
    int64_t bytesReceived_ = 0;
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
