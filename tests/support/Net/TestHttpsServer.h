#pragma once

// An HTTPS (or plain HTTP) server on 127.0.0.1 with an ephemeral port, running on threads of its
// own, whose routes the test scripts: status, headers, body, a delay before the answer, a
// connection dropped or stalled part-way through the body, a Content-Length that is not the
// body's size, a chunked body, a body trickled a byte at a time, or no answer at all. Every path
// without a route answers 404.
//
//   TestSupport::TestHttpsServer server(certs);
//   server.SetRoute("/cfg", TestSupport::TestRoute::Answer(200, "{}").Header("Date", date));
//   request for server.Url("/cfg") ...
//
// Delays and silent routes wait on a condition the destructor signals, so stopping the server
// never waits for them to run out. Connections are closed after each answer.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Net/TestCertificates.h"

namespace httplib {
class Server;
}

namespace TestSupport {

struct TestRoute {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Milliseconds the server waits before it answers.
    int delayMilliseconds = 0;
    // Announce the whole body, send this many bytes of it, then close the connection.
    std::optional<size_t> dropAfterBytes;
    // Announce the whole body, send this many bytes of it, then send nothing more until the
    // server stops (a connection that stalls mid-body).
    std::optional<size_t> stallAfterBytes;
    // Announce this Content-Length instead of the body's size: a shorter one is followed by the
    // whole body all the same, a longer one by the whole body and then a closed connection.
    std::optional<size_t> announcedLength;
    // Send the body in chunks (Transfer-Encoding: chunked); with announcedLength, a Content-Length
    // header goes beside it, as a faulty server or proxy sends one.
    bool chunked = false;
    // Accept the request and never answer.
    bool noAnswer = false;
    // Send the announced body `trickleBytes` at a time, each piece after this many milliseconds.
    int trickleMilliseconds = 0;
    size_t trickleBytes = 1;

    static TestRoute Answer(int status, std::string body = {}) {
        TestRoute route;
        route.status = status;
        route.body = std::move(body);
        return route;
    }
    static TestRoute Silent() {
        TestRoute route;
        route.noAnswer = true;
        return route;
    }
    TestRoute& Header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    TestRoute& Delay(int milliseconds) {
        delayMilliseconds = milliseconds;
        return *this;
    }
    TestRoute& DropAfter(size_t bytes) {
        dropAfterBytes = bytes;
        return *this;
    }
    TestRoute& StallAfter(size_t bytes) {
        stallAfterBytes = bytes;
        return *this;
    }
    TestRoute& Announce(size_t length) {
        announcedLength = length;
        return *this;
    }
    TestRoute& Chunked() {
        chunked = true;
        return *this;
    }
    TestRoute& Trickle(int everyMilliseconds, size_t bytes = 1) {
        trickleMilliseconds = everyMilliseconds;
        trickleBytes = bytes;
        return *this;
    }
};

class TestHttpsServer {
public:
    // Which of the test certificates the server shows (see TestCertificates): the trusted one, or
    // one that a client must refuse.
    enum class Certificate { Trusted, Rogue, Expired, NotYetValid, SelfSigned, WrongHost };

    // HTTPS with the chosen certificate.
    explicit TestHttpsServer(const TestCertificates& certificates,
                             Certificate certificate = Certificate::Trusted);
    // Plain HTTP.
    TestHttpsServer();
    // HTTPS with the test CA's server certificate, served by `workers.threads` threads (each
    // takes one connection at a time; the library's default is a handful), for tests that hold
    // hundreds of requests open.
    struct Workers {
        size_t threads;
    };
    TestHttpsServer(const TestCertificates& certificates, Workers workers);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    void SetRoute(const std::string& path, TestRoute route);
    // The path answers with these routes in turn; the last one answers every later request.
    void SetRouteSequence(const std::string& path, std::vector<TestRoute> routes);
    // "https://127.0.0.1:<port><path>" (http for a plain server).
    std::string Url(const std::string& path) const;
    int port() const { return port_; }
    // How many requests reached the path.
    int Hits(const std::string& path) const;
    // The request targets (path and query, as sent) of every request so far, in arrival order.
    std::vector<std::string> Targets() const;

private:
    void Start();
    // Waits on the server's thread until `milliseconds` passed or the server stops; false when
    // it stops.
    bool Wait(int milliseconds);
    void WaitForStop();

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, std::vector<TestRoute>> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::string> targets_;
    size_t workerThreads_ = 0;
};

// A loopback port with nobody listening: bound by the system, then let go.
int RefusedLoopbackPort();

}  // namespace TestSupport
