#include "tests/support/Net/TestHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace TestSupport {

TestHttpsServer::TestHttpsServer(const TestCertificates& certificates, Certificate certificate)
    : scheme_("https") {
    // The pair points at paths inside the caller's certificates, which are needed only until the
    // server below has been constructed.
    const auto [cert, key] = [&]() -> std::pair<const std::filesystem::path*, const std::filesystem::path*> {
        switch (certificate) {
            case Certificate::Trusted:
                return {&certificates.serverCertificate, &certificates.serverKey};
            case Certificate::Rogue:
                return {&certificates.rogueCertificate, &certificates.rogueKey};
            case Certificate::Expired:
                return {&certificates.expiredCertificate, &certificates.expiredKey};
            case Certificate::NotYetValid:
                return {&certificates.notYetValidCertificate, &certificates.notYetValidKey};
            case Certificate::SelfSigned:
                return {&certificates.selfSignedCertificate, &certificates.selfSignedKey};
            case Certificate::WrongHost:
                return {&certificates.wrongHostCertificate, &certificates.wrongHostKey};
        }
        // Reached only by a value outside the enumeration, since each named certificate returns
        // from the switch.
        throw std::invalid_argument("test server: unknown certificate");
    }();
    // A certificate or key that cannot be loaded does not throw here; it leaves the server
    // invalid, which Start checks first.
    server_ = std::make_unique<httplib::SSLServer>(cert->c_str(), key->c_str());
    Start();
}

TestHttpsServer::TestHttpsServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {
    Start();
}

// The thread count is stored before Start runs, because Start reads it to set up the worker pool.
TestHttpsServer::TestHttpsServer(const TestCertificates& certificates, Workers workers)
    : scheme_("https"), workerThreads_(workers.threads) {
    server_ = std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(),
                                                   certificates.serverKey.c_str());
    Start();
}

TestHttpsServer::~TestHttpsServer() {
    {
        // The flag changes under the mutex so that a handler cannot test it, miss the notification
        // and then sleep. Waking the handlers must precede the join, which waits for the workers;
        // a silent route would otherwise block it forever.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void TestHttpsServer::Start() {
    if (!server_->is_valid()) throw std::runtime_error("test server: cannot set up the server");
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        TestRoute route;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            const int hit = hits_[request.path]++;
            targets_.push_back(request.target);
            auto it = routes_.find(request.path);
            if (it != routes_.end() && !it->second.empty()) {
                route = it->second[std::min<size_t>(static_cast<size_t>(hit), it->second.size() - 1)];
                found = true;
            }
        }
        if (!found) {
            response.status = 404;
            response.set_content("no route", "text/plain");
            return;
        }
        if (route.noAnswer) {
            WaitForStop();
            return;
        }
        if (route.delayMilliseconds > 0) Wait(route.delayMilliseconds);
        response.status = route.status;
        for (const auto& [name, value] : route.headers) response.set_header(name, value);
        if (route.dropAfterBytes || route.stallAfterBytes) {
            const bool stall = !route.dropAfterBytes;
            const size_t sent =
                std::min(stall ? *route.stallAfterBytes : *route.dropAfterBytes, route.body.size());
            auto body = std::make_shared<std::string>(route.body.substr(0, sent));
            response.set_content_provider(
                route.body.size(), "application/octet-stream",
                [this, body, stall](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset < body->size()) {
                        sink.write(body->data() + offset, body->size() - offset);
                        return true;
                    }
                    if (stall) WaitForStop();
                    return false;  // closes the connection mid-body
                });
            return;
        }
        if (route.trickleMilliseconds > 0) {
            auto body = std::make_shared<std::string>(route.body);
            const int every = route.trickleMilliseconds;
            const size_t piece = std::max<size_t>(1, route.trickleBytes);
            response.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body, every, piece](size_t offset, size_t, httplib::DataSink& sink) {
                    // A stopping server ends the body where it is.
                    if (!Wait(every)) return false;
                    return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
                });
            return;
        }
        if (route.chunked) {
            if (route.announcedLength)
                response.set_header("Content-Length", std::to_string(*route.announcedLength));
            auto body = std::make_shared<std::string>(route.body);
            response.set_chunked_content_provider("application/octet-stream",
                                                  [body](size_t, httplib::DataSink& sink) {
                                                      if (!body->empty())
                                                          sink.write(body->data(), body->size());
                                                      sink.done();
                                                      return true;
                                                  });
            return;
        }
        if (route.announcedLength) {
            // The library sends what the provider writes, however much that is, and closes the
            // connection when the provider stops short of the announced length.
            auto body = std::make_shared<std::string>(route.body);
            response.set_content_provider(*route.announcedLength, "application/octet-stream",
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset < body->size()) {
                                                  sink.write(body->data() + offset, body->size() - offset);
                                                  return true;
                                              }
                                              return false;
                                          });
            return;
        }
        response.set_content(route.body, "application/octet-stream");
    });
    if (workerThreads_ > 0) {
        const size_t threads = workerThreads_;
        server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    }
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind a loopback port");
    // The socket listens from here on; connections wait in its backlog until the loop accepts.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and the join would never return, so
    // wait for the loop to start (it does at once; this yields, it never sleeps).
    while (!server_->is_running()) std::this_thread::yield();
}

bool TestHttpsServer::Wait(int milliseconds) {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

void TestHttpsServer::WaitForStop() {
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
}

void TestHttpsServer::SetRoute(const std::string& path, TestRoute route) {
    std::lock_guard lock(mutex_);
    // A single route is stored as a sequence of one, so whatever the hit count, the capped index
    // is 0.
    routes_[path] = {std::move(route)};
}

void TestHttpsServer::SetRouteSequence(const std::string& path, std::vector<TestRoute> routes) {
    std::lock_guard lock(mutex_);
    // The position in the sequence follows the path's hit count, which is not reset here, so set
    // the sequence before the path's first request. An empty list answers 404.
    routes_[path] = std::move(routes);
}

std::string TestHttpsServer::Url(const std::string& path) const {
    // The path is appended as given, so it must begin with a slash.
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpsServer::Targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

int TestHttpsServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Counts are kept per path without the query: "/cfg?a=1" and "/cfg?a=2" make two hits on
    // "/cfg". Requests answered with 404 count too.
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int RefusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace TestSupport
