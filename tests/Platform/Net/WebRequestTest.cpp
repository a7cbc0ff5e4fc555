/*
 * Exercises the engine-style GET against the fixture's HTTPS server: results, error texts,
 * timeouts, refusals and disposal. Run sends a request and steps frames until it is done, then
 * hands it back undisposed so that the caller can still read it. The disposal test drives the
 * request by hand, because it has to act while the transfer is in flight.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Net/NetworkPump.h"
#include "Platform/Net/WebRequest.h"
#include "tests/Platform/Net/NetFixture.h"

namespace {

using TestSupport::StepUntil;
using TestSupport::TestRoute;

class WebRequestTest : public TestSupport::NetFixture {
protected:
    std::shared_ptr<Net::WebRequest> Run(const std::string& url, int timeout = 0) {
        auto request = Net::WebRequest::Get(url);
        request->timeout = timeout;
        request->SendWebRequest();
        // Sending only starts the work: even a request that is bound to fail, such as a file URL,
        // may not be done before a frame has been stepped.
        EXPECT_FALSE(request->isDone());
        EXPECT_TRUE(StepUntil([&] { return request->isDone(); }));
        return request;
    }
};

TEST_F(WebRequestTest, DownloadsTheBodyAndReadsHeadersWithoutRegardToCase) {
    server->SetRoute("/a", TestRoute::Answer(200, "body").Header("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    auto request = Run(server->Url("/a"));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    ASSERT_NE(request->downloadHandler(), nullptr);
    EXPECT_EQ(request->downloadHandler()->text(), "body");
    // The server sent the name as "Date"; asking for "DATE" must find the same value.
    EXPECT_EQ(request->GetResponseHeader("DATE"),
              std::optional<std::string>("Sun, 06 Nov 1994 08:49:37 GMT"));
    EXPECT_EQ(request->GetResponseHeader("x-none"), std::nullopt);
    request->Dispose();
    EXPECT_EQ(request->downloadHandler(), nullptr);
}

TEST_F(WebRequestTest, ErrorTextNamesWhatFailed) {
    server->SetRoute("/missing", TestRoute::Answer(404, "nope"));
    server->SetRoute("/broken", TestRoute::Answer(500, "bad"));
    server->SetRoute("/fine", TestRoute::Answer(304));
    // The answer is held back long enough for the timeout of 1 in the table to end the request
    // first.
    server->SetRoute("/slow", TestRoute::Answer(200, "late").Delay(30000));
    const struct {
        std::string url;
        int timeout;
        std::string error;
    } cases[] = {
        {server->Url("/missing"), 0, "HTTP/1.1 404 Not Found"},
        {server->Url("/broken"), 0, "HTTP/1.1 500 Internal Server Error"},
        {server->Url("/fine"), 0, ""},
        {server->Url("/slow"), 1, "Request timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Run(c.url, c.timeout);
        EXPECT_EQ(request->error(), c.error);
    }
    // An error response keeps its body.
    EXPECT_EQ(Run(server->Url("/missing"))->downloadHandler()->text(), "nope");
}

TEST_F(WebRequestTest, RefusedSchemesAndConnectionsFailWithText) {
    for (const char* url : {"file:///etc/hostname", "https://127.0.0.1:1/x"}) {
        SCOPED_TRACE(url);
        auto request = Run(url);
        // Just the presence of a text is checked here, along with code 0, which marks a failure
        // without an answer.
        EXPECT_FALSE(request->error().empty());
        EXPECT_EQ(request->responseCode(), 0);
    }
}

TEST_F(WebRequestTest, DisposeInFlightAbortsWithoutLeavingATransfer) {
    server->SetRoute("/never", TestRoute::Silent());
    auto request = Net::WebRequest::Get(server->Url("/never"));
    request->SendWebRequest();
    // Waits until the server has seen the request, so that Dispose interrupts a live transfer and
    // not one still to start.
    ASSERT_TRUE(StepUntil([&] { return server->Hits("/never") == 1; }));
    request->Dispose();
    // Checked before another frame runs, so Dispose itself has to remove the transfer.
    EXPECT_FALSE(Net::NetworkPump::Instance().HasTransfers());
    // Gives a late completion the chance to show itself; a disposed request must stay not done.
    RunFrames(2);
    EXPECT_FALSE(request->isDone());
}

}  // namespace
