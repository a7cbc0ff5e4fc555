#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/WebRequest.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Net/NetworkSteps.h"

namespace {

using TestSupport::StepUntil;

// A plain HTTP server on loopback that answers one connection with the exact bytes given, then
// closes it: status lines the scripted HTTPS server would never write.
class RawAnswerServer {
public:
    explicit RawAnswerServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawAnswerServer() {
        thread_.join();
        ::close(listener_);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/status"; }

private:
    void Serve() {
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }

    std::string answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

class StatusLineTest : public TestSupport::EngineTestBase {};

// libcurl takes any line that starts with the protocol name in any letter case for a status line,
// and one it cannot read for a "200". A 500 whose status line read "HTTp/1.1" was once a success
// with code 0 for the one-shot GET. Only the strict form is an answer; any other fails the request
// on both clients (libcurl refuses some lines itself, with its own words).
constexpr const char* kRefused = "The server's status line is malformed";
const struct {
    const char* statusLine;
    long code;            // 0: the request fails without an answer
    const char* failure;  // what the failure says
    const char* reason;
    const char* body;
} kStatusLines[] = {
    {"HTTP/1.1 500 Internal Server Error", 500, "", "Internal Server Error", "body"},
    {"HTTP/1.0 200 OK", 200, "", "OK", "body"},
    {"HTTP/1.1 299", 299, "", "", "body"},
    {"HTTp/1.1 500 Internal Server Error", 0, kRefused, "", ""},
    {"http/1.1 404 Not Found", 0, kRefused, "", ""},
    {"HTTP/21. 000 OK", 0, kRefused, "", ""},
    {"HTTP/1.1 099 Early", 0, "Unsupported response code in HTTP response", "", ""},
    {"HTTP/1.1 99999999999999999999999 OK", 0, "Unsupported response code in HTTP response", "", ""},
    {"HTTP/ 200 OK", 0, "Unsupported HTTP version in response", "", ""},
};

TEST_F(StatusLineTest, OneShotGetTakesOnlyAStrictStatusLine) {
    for (const auto& row : kStatusLines) {
        SCOPED_TRACE(row.statusLine);
        RawAnswerServer server(std::string(row.statusLine) + "\r\nContent-Length: 4\r\n\r\nbody");
        auto request = Net::WebRequest::Get(server.Url());
        request->SendWebRequest();
        ASSERT_TRUE(StepUntil([&] { return request->isDone(); }));
        EXPECT_EQ(request->responseCode(), row.code);
        EXPECT_EQ(request->error(), row.code >= 400 ? std::string(row.statusLine) : std::string(row.failure));
        EXPECT_EQ(request->downloadHandler()->text(), row.body);
        request->Dispose();
    }
}

TEST_F(StatusLineTest, StreamingClientTakesOnlyAStrictStatusLine) {
    for (const auto& row : kStatusLines) {
        SCOPED_TRACE(row.statusLine);
        RawAnswerServer server(std::string(row.statusLine) + "\r\nContent-Length: 4\r\n\r\nbody");
        int finished = 0;
        bool answered = false;
        int code = 0;
        std::string reason;
        std::string body;
        auto request =
            Net::HTTPRequest::Create(server.Url(), [&](Net::HTTPRequest&, Net::HTTPResponse* response) {
                ++finished;
                answered = response != nullptr;
                if (response == nullptr) return;
                code = response->StatusCode();
                reason = response->Message();
                body = response->DataAsText();
            });
        request->Send();
        ASSERT_TRUE(StepUntil([&] { return finished != 0; }));
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(answered, row.code != 0);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(reason, row.reason);
        EXPECT_EQ(body, row.body);
        EXPECT_EQ(request->Exception(), row.failure);
    }
}

}  // namespace
