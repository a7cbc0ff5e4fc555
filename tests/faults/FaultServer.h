#pragma once

// An HTTPS server on 127.0.0.1 (ephemeral port) that answers each path with bytes the fault
// runner scripts down to the wire: any status, a Content-Length that lies, a body cut short or
// longer than announced, a stall part-way, or a connection reset. Paths without an answer get
// 404. Each connection carries one request and is closed after the answer.
//
//   FaultServer server(certificates);
//   server.Set("/Res/a.zip", FaultAnswer::Body(bytes).CutAfter(1000));
//   server.Url("/Res") ...
//
// Stalled answers wait until the client gives up or the server stops; the destructor never
// waits for a stall to run out.

#include <openssl/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Net/TestCertificates.h"

namespace Faults {

struct FaultAnswer {
    int status = 200;
    std::string body;
    // The Content-Length header's value; the body's size when not set.
    std::optional<uint64_t> contentLength;
    // Send only this many bytes of the body.
    std::optional<size_t> sendBytes;
    // After what was sent: stall (send nothing more, keep the connection) or reset it.
    bool stall = false;
    bool reset = false;

    static FaultAnswer Body(std::string bytes, int status = 200) {
        FaultAnswer answer;
        answer.status = status;
        answer.body = std::move(bytes);
        return answer;
    }
};

class FaultServer {
public:
    explicit FaultServer(const TestSupport::TestCertificates& certificates);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    void Set(const std::string& path, FaultAnswer answer);
    // Answers the next request of the path with `answer`, and those after it as before (a fault
    // the host's own retry must get past).
    void SetOnce(const std::string& path, FaultAnswer answer);
    void Clear();
    std::string Url(const std::string& path) const;
    int port() const { return port_; }
    // Requests that reached the path.
    int Hits(const std::string& path) const;

private:
    void Accept();
    void Serve(int socket);
    void Answer(SSL* ssl, int socket, const FaultAnswer& answer);

    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::map<std::string, FaultAnswer> answers_;
    std::map<std::string, FaultAnswer> once_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> connections_;
};

}  // namespace Faults
