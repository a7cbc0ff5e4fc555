#include "tests/faults/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace Faults {

namespace {

std::string StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Writes in pieces of at most 16384 bytes because SSL_write takes an int length: 40000 bytes go as
// 16384, 16384 and 7232. Size zero succeeds without calling SSL_write.
bool SendAll(SSL* ssl, const char* data, size_t size) {
    while (size > 0) {
        const int chunk = static_cast<int>(std::min<size_t>(size, 16384));
        const int sent = SSL_write(ssl, data, chunk);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

FaultServer::FaultServer(const TestSupport::TestCertificates& certificates) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr ||
        SSL_CTX_use_certificate_chain_file(context_, certificates.serverCertificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, certificates.serverKey.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("FaultServer: cannot load the server certificate");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // The port stays zero, so the kernel picks a free one; getsockname then writes the chosen port
    // back into this struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("FaultServer: cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since Accept uses the listener and its connections use the context.
    acceptor_ = std::thread([this] { Accept(); });
}

FaultServer::~FaultServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ::shutdown(listener_, SHUT_RDWR);
    // Once the acceptor has ended, no thread can be added to connections_, so the swap below takes
    // them all.
    acceptor_.join();
    ::close(listener_);
    // Joined outside the lock, because Serve and a stalled Answer need the mutex before they can
    // finish.
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
    SSL_CTX_free(context_);
}

// Keyed by the path without its query, as Serve looks it up. A request that has already copied its
// answer keeps the old one.
void FaultServer::Set(const std::string& path, FaultAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void FaultServer::SetOnce(const std::string& path, FaultAnswer answer) {
    std::lock_guard lock(mutex_);
    once_[path] = std::move(answer);
}

void FaultServer::Clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    once_.clear();
    hits_.clear();
}

std::string FaultServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// Counts requests answered with the default 404 too, and counts them before the answer is sent.
int FaultServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void FaultServer::Accept() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 100 ms timeout lets the loop notice stopping_ even when nobody connects.
        if (::poll(&waiting, 1, 100) <= 0) continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        // The flag is checked and the thread added under one lock, so the destructor cannot miss a
        // late connection.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(socket);
            break;
        }
        connections_.emplace_back([this, socket] { Serve(socket); });
    }
}

void FaultServer::Serve(int socket) {
    // A client that never finishes its request is dropped after a while.
    timeval limit{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int got = SSL_read(ssl, buffer, sizeof(buffer));
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t firstSpace = request.find(' ');
        const size_t secondSpace = request.find(' ', firstSpace + 1);
        if (firstSpace != std::string::npos && secondSpace != std::string::npos) {
            std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            const std::string path = target.substr(0, target.find('?'));
            FaultAnswer answer = FaultAnswer::Body("not found", 404);
            {
                std::lock_guard lock(mutex_);
                ++hits_[path];
                auto it = answers_.find(path);
                if (it != answers_.end()) answer = it->second;
                auto first = once_.find(path);
                if (first != once_.end()) {
                    answer = std::move(first->second);
                    once_.erase(first);
                }
            }
            Answer(ssl, socket, answer);
        }
    }
    SSL_free(ssl);
    ::close(socket);
}

void FaultServer::Answer(SSL* ssl, int socket, const FaultAnswer& answer) {
    const uint64_t announced = answer.contentLength.value_or(answer.body.size());
    const std::string head =
        "HTTP/1.1 " + std::to_string(answer.status) + " " + StatusText(answer.status) +
        "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(announced) +
        "\r\nConnection: close\r\n\r\n";
    if (!SendAll(ssl, head.data(), head.size())) return;
    // Independent of the announced length; a sendBytes above the body's size sends just the body.
    const size_t toSend = std::min(answer.sendBytes.value_or(answer.body.size()), answer.body.size());
    if (!SendAll(ssl, answer.body.data(), toSend)) return;
    // Stall is tested first, so an answer with both flags set stalls and is not reset.
    if (answer.stall) {
        std::unique_lock lock(mutex_);
        // Until the server stops or the client goes away (the socket turns readable at its close).
        while (!stopping_) {
            lock.unlock();
            pollfd waiting{socket, POLLIN | POLLRDHUP, 0};
            const int ready = ::poll(&waiting, 1, 100);
            lock.lock();
            if (ready > 0) break;
        }
        return;
    }
    if (answer.reset) {
        // A zero linger time makes the close send a reset in place of the orderly end.
        linger hard{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        return;
    }
    // Reached by cut bodies too: they end with an orderly TLS close, unlike a stall or reset.
    SSL_shutdown(ssl);
}

}  // namespace Faults
