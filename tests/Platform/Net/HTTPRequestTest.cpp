#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Engine/Time.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetworkPump.h"
#include "tests/Platform/Net/NetFixture.h"

namespace {

using TestSupport::StepUntil;
using TestSupport::TestRoute;

// What one request reported.
struct Outcome {
    // A count and not a flag, so that a callback delivered twice would show up.
    int calls = 0;
    bool hadResponse = false;
    int status = 0;
    bool success = false;
    std::string message;
    std::string body;
    // Stays empty both when the response lacks the header and when no header was asked for.
    std::optional<std::string> header;
    Net::HTTPRequest::States state = Net::HTTPRequest::States::Initial;
    std::string exception;
};

// Get starts a request and leaves the stepping to the test, for cases that look at it in flight.
// Fetch wraps Get and steps until the callback has run.
class HTTPRequestTest : public TestSupport::NetFixture {
protected:
    // Sends a GET that records its outcome; `header` is looked up in the response.
    std::shared_ptr<Net::HTTPRequest> Get(const std::string& url, Outcome& outcome, std::string header = "") {
        // The callback writes through a reference, so the caller's Outcome must outlive the
        // delivery. The header name is copied because the parameter is gone by then.
        auto request = Net::HTTPRequest::Create(
            url, [&outcome, header](Net::HTTPRequest& r, Net::HTTPResponse* response) {
                ++outcome.calls;
                outcome.state = r.State();
                outcome.exception = r.Exception();
                outcome.hadResponse = response != nullptr;
                // State and exception are read before this return so that failures are recorded as
                // well. The fields below keep their defaults when there is no response.
                if (response == nullptr) return;
                outcome.status = response->StatusCode();
                outcome.success = response->IsSuccess();
                outcome.message = response->Message();
                outcome.body = response->DataAsText();
                if (!header.empty()) outcome.header = response->GetFirstHeaderValue(header);
            });
        request->Send();
        return request;
    }

    // Runs one request to its end.
    Outcome Fetch(const std::string& url, std::string header = "") {
        Outcome outcome;
        auto request = Get(url, outcome, std::move(header));
        EXPECT_TRUE(StepUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }
};

TEST_F(HTTPRequestTest, DeliversTheBodyInALaterFramesPumpNeverInsideTheSend) {
    server->SetRoute("/hello", TestRoute::Answer(200, "hello"));
    Outcome outcome;
    auto request = Get(server->Url("/hello"), outcome);
    // Nothing has been stepped since Send, so the callback cannot have run yet and the request
    // still counts as processing.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(request->State(), Net::HTTPRequest::States::Processing);
    ASSERT_TRUE(StepUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.hadResponse);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.message, "OK");
    EXPECT_EQ(outcome.body, "hello");
    EXPECT_EQ(outcome.state, Net::HTTPRequest::States::Finished);
    // A delivered request has also left the pump; otherwise waiting for the network to go idle
    // would not end.
    EXPECT_FALSE(Net::NetworkPump::Instance().HasTransfers());
}

TEST_F(HTTPRequestTest, SuccessFlagFollowsTheStatus) {
    const struct {
        int status;
        bool success;
        const char* reason;
    } cases[] = {{200, true, "OK"},         {204, true, "No Content"},
                 {299, true, ""},           {304, true, "Not Modified"},
                 {404, false, "Not Found"}, {500, false, "Internal Server Error"},
                 {302, false, "Found"}};
    // Success covers the 2xx codes tried here and also 304, while 302 is delivered as it is and
    // counts as a failure. An empty reason, as for 299, means the message is not compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The same path is given a new answer on each pass. HTTP allows no body on 204 and 304, so
        // those two get an empty one.
        server->SetRoute("/status",
                         TestRoute::Answer(c.status, c.status == 204 || c.status == 304 ? "" : "x"));
        const Outcome outcome = Fetch(server->Url("/status"));
        ASSERT_TRUE(outcome.hadResponse);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.success, c.success);
        if (*c.reason != '\0') {
            EXPECT_EQ(outcome.message, c.reason);
        }
    }
}

TEST_F(HTTPRequestTest, HeadersMatchWithoutRegardToCaseAndTheDateHeaderIsKept) {
    server->SetRoute("/h", TestRoute::Answer(200, "b")
                               .Header("X-Thing", "first")
                               .Header("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    for (const char* name : {"x-thing", "X-THING", "X-Thing"}) {
        EXPECT_EQ(Fetch(server->Url("/h"), name).header, std::optional<std::string>("first")) << name;
    }
    EXPECT_EQ(Fetch(server->Url("/h"), "DATE").header,
              std::optional<std::string>("Sun, 06 Nov 1994 08:49:37 GMT"));
    // An absent header reads as nullopt, not as an empty text.
    EXPECT_EQ(Fetch(server->Url("/h"), "X-Missing").header, std::nullopt);
}

TEST_F(HTTPRequestTest, StreamsTheBodyInFragmentsOfTheSetSizeWithProgress) {
    constexpr size_t kMiB = 1024 * 1024;
    std::string body(2 * kMiB + kMiB / 2, '\0');
    // The pattern repeats every 251 bytes, which does not divide the fragment size, so a swapped
    // or repeated fragment changes the joined text. The first bytes are 0, 31 and 62, and byte 9
    // is 279 % 251 = 28.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 % 251);
    server->SetRoute("/big", TestRoute::Answer(200, body));

    Outcome outcome;
    std::vector<size_t> sizes;
    std::string streamed;
    std::vector<std::pair<int64_t, int64_t>> progress;
    auto request =
        Net::HTTPRequest::Create(server->Url("/big"), [&](Net::HTTPRequest&, Net::HTTPResponse* response) {
            ++outcome.calls;
            outcome.hadResponse = response != nullptr;
            if (response != nullptr) outcome.body = response->DataAsText();
        });
    // The fragment size and both handlers are set before Send, so they are in place for the first
    // byte.
    request->StreamFragmentSize = kMiB;
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse& response,
                                   std::span<const uint8_t> fragment) {
        // The status is already known while the body is still arriving.
        EXPECT_EQ(response.StatusCode(), 200);
        sizes.push_back(fragment.size());
        streamed.append(fragment.begin(), fragment.end());
    };
    request->OnDownloadProgress = [&](Net::HTTPRequest&, int64_t done, int64_t total) {
        progress.emplace_back(done, total);
    };
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return outcome.calls > 0; }));

    EXPECT_TRUE(outcome.hadResponse);
    // 2.5 MiB cut at 1 MiB gives two full fragments and a last one with the remaining 524288
    // bytes.
    EXPECT_EQ(sizes, (std::vector<size_t>{kMiB, kMiB, kMiB / 2}));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(streamed == body);
    // Bytes handed to the streaming handler are not kept in the response as well.
    EXPECT_TRUE(outcome.body.empty());
    ASSERT_FALSE(progress.empty());
    // The last report has done equal to total, both 2621440 here.
    EXPECT_EQ(progress.back(),
              std::make_pair(static_cast<int64_t>(body.size()), static_cast<int64_t>(body.size())));
    // Strictly rising, so the same amount is not reported twice in a row.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1].first, progress[i].first);
}

// A body of `mib` MiB of a repeating pattern.
std::string PatternBody(size_t mib) {
    std::string body(mib * 1024 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 % 253);
    return body;
}

TEST_F(HTTPRequestTest, AFrameHandsOverTheFragmentsThatWaitAndReportsProgressAtMostOnce) {
    // libcurl reads at most about a hundred 16 KiB pieces each time it is let move data: a pump
    // that let it move once a frame handed over at most two 1 MiB fragments a frame.
    constexpr size_t kMiB = 1024 * 1024;
    const std::string body = PatternBody(24);
    server->SetRoute("/big", TestRoute::Answer(200, body));
    // With a long budget what a frame hands over depends on what waits, not on the machine.
    Net::NetworkPump::Instance().SetFrameBudget(std::chrono::seconds(60));

    bool finished = false;
    std::string streamed;
    std::vector<size_t> sizes;
    std::map<int64_t, int> fragmentsInFrame;
    std::vector<int64_t> progressFrames;
    std::vector<int64_t> progressDone;
    auto request = Net::HTTPRequest::Create(server->Url("/big"),
                                            [&](Net::HTTPRequest&, Net::HTTPResponse*) { finished = true; });
    request->StreamFragmentSize = kMiB;
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse&, std::span<const uint8_t> fragment) {
        ++fragmentsInFrame[Engine::Time::frameCount()];
        sizes.push_back(fragment.size());
        streamed.append(fragment.begin(), fragment.end());
    };
    request->OnDownloadProgress = [&](Net::HTTPRequest&, int64_t done, int64_t) {
        progressFrames.push_back(Engine::Time::frameCount());
        progressDone.push_back(done);
    };
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return finished; }));

    EXPECT_TRUE(streamed == body);
    EXPECT_EQ(sizes, std::vector<size_t>(24, kMiB));
    int most = 0;
    for (const auto& [frame, count] : fragmentsInFrame) most = std::max(most, count);
    EXPECT_GE(most, 3) << "fragments handed over in " << fragmentsInFrame.size() << " frames";
    ASSERT_FALSE(progressDone.empty());
    EXPECT_EQ(progressDone.back(), static_cast<int64_t>(body.size()));
    for (size_t i = 1; i < progressFrames.size(); ++i) {
        EXPECT_LT(progressFrames[i - 1], progressFrames[i]) << "two progress reports in one frame";
        EXPECT_LT(progressDone[i - 1], progressDone[i]);
    }
}

TEST_F(HTTPRequestTest, AFragmentCallbackThatEndsTheRequestGetsNoLaterFragmentInTheSameFrame) {
    server->SetRoute("/big", TestRoute::Answer(200, PatternBody(16)));
    Net::NetworkPump::Instance().SetFrameBudget(std::chrono::seconds(60));
    const struct {
        const char* what;
        bool destroyOwner;
    } cases[] = {{"aborts the request", false}, {"destroys the request's owner", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* owner = Engine::GameObject::Create("Owner");
        int finished = 0;
        int fragments = 0;
        int progressAfterTheFragment = 0;
        auto request = Net::HTTPRequest::Create(server->Url("/big"),
                                                [&](Net::HTTPRequest&, Net::HTTPResponse*) { ++finished; });
        request->SetOwner(owner);
        request->StreamFragmentSize = 1024 * 1024;
        request->OnStreamingData = [&](Net::HTTPRequest& r, Net::HTTPResponse&, std::span<const uint8_t>) {
            ++fragments;
            if (c.destroyOwner) {
                Engine::Object::Destroy(owner);
            } else {
                r.Abort();
            }
        };
        request->OnDownloadProgress = [&](Net::HTTPRequest&, int64_t, int64_t) {
            if (fragments > 0) ++progressAfterTheFragment;
        };
        request->Send();
        ASSERT_TRUE(StepUntil([&] { return fragments > 0; }));
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        EXPECT_EQ(fragments, 1);
        EXPECT_EQ(progressAfterTheFragment, 0);
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(request->State(), Net::HTTPRequest::States::Aborted);
        if (!c.destroyOwner) Engine::Object::Destroy(owner);
    }
}

TEST_F(HTTPRequestTest, AnErrorResponseKeepsItsBodyInsteadOfStreamingIt) {
    server->SetRoute("/missing", TestRoute::Answer(404, "not here"));
    int fragments = 0;
    Outcome outcome;
    auto request =
        Net::HTTPRequest::Create(server->Url("/missing"), [&](Net::HTTPRequest&, Net::HTTPResponse* r) {
            ++outcome.calls;
            outcome.body = r != nullptr ? r->DataAsText() : "";
        });
    // The handler is installed on purpose: with a 404 it must stay unused and the text must be
    // readable from the response instead.
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse&, std::span<const uint8_t>) {
        ++fragments;
    };
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(fragments, 0);
    EXPECT_EQ(outcome.body, "not here");
}

TEST_F(HTTPRequestTest, AStalledTransferTimesOutWithTheShortSetting) {
    Net::NetSettings settings = Net::NetSettings::Current();
    // One second of too little traffic ends the transfer long before the 30 second delay of the
    // route is over. The other settings keep their current values because the whole struct is
    // copied first.
    settings.lowSpeedTimeSeconds = 1;
    Net::NetSettings::Set(settings);
    server->SetRoute("/slow", TestRoute::Answer(200, "late").Delay(30000));
    const Outcome outcome = Fetch(server->Url("/slow"));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.hadResponse);
    EXPECT_EQ(outcome.state, Net::HTTPRequest::States::TimedOut);
}

TEST_F(HTTPRequestTest, FailuresWithoutAResponse) {
    TestSupport::TestHttpsServer rogue(certificates, TestSupport::TestHttpsServer::Certificate::Rogue);
    rogue.SetRoute("/x", TestRoute::Answer(200, "x"));
    // The connection breaks after 1000 of 100000 bytes. A partial body counts as no response at
    // all, so the callback gets a null pointer.
    server->SetRoute("/drop", TestRoute::Answer(200, std::string(100000, 'd')).DropAfter(1000));
    const struct {
        const char* what;
        std::string url;
        const char* exceptionFragment;
    } cases[] = {
        {"dropped mid-body", server->Url("/drop"), ""},
        {"certificate of an untrusted CA", rogue.Url("/x"), "certificate"},
        {"file scheme", "file:///etc/hostname", "file"},
        {"ftp scheme", "ftp://127.0.0.1:1/x", "ftp"},
        {"nothing listening", "https://127.0.0.1:1/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Fetch(c.url);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.hadResponse);
        EXPECT_EQ(outcome.state, Net::HTTPRequest::States::Error);
        // Searching for an empty fragment matches at position 0, so rows with "" accept whatever
        // exception text there is and check just the state and the missing response.
        EXPECT_NE(outcome.exception.find(c.exceptionFragment), std::string::npos) << outcome.exception;
    }
}

TEST_F(HTTPRequestTest, TheCertificatePolicyHearsOfEveryConnectionAndCanRefuse) {
    server->SetRoute("/x", TestRoute::Answer(200, "x"));
    std::vector<Engine::ServerCertificateCheck> checks;
    // Captured by reference, so changing it later changes what the installed callback answers.
    bool accept = false;
    Engine::ServerCertificatePolicy::SetValidationCallback([&](const Engine::ServerCertificateCheck& check) {
        checks.push_back(check);
        return accept;
    });
    Outcome refused = Fetch(server->Url("/x"));
    EXPECT_FALSE(refused.hadResponse);
    // The chain itself was fine, as the policy error None below shows. The refusal came from the
    // callback alone, so the text carries no further reason.
    EXPECT_EQ(refused.exception, "The server's certificate was refused");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].host, "127.0.0.1");
    EXPECT_EQ(checks[0].policyErrors, Engine::SslPolicyErrors::None);

    accept = true;
    EXPECT_TRUE(Fetch(server->Url("/x")).hadResponse);

    // A chain the test CA did not sign is refused before the callback is asked.
    TestSupport::TestHttpsServer rogue(certificates, TestSupport::TestHttpsServer::Certificate::Rogue);
    rogue.SetRoute("/x", TestRoute::Answer(200, "x"));
    // Emptied so that the final check speaks of the rogue server alone and not of the two
    // connections before it.
    checks.clear();
    const Outcome untrusted = Fetch(rogue.Url("/x"));
    EXPECT_FALSE(untrusted.hadResponse);
    // Here the chain check fails, and its reason follows the colon, unlike the plain text of a
    // refusal by the callback.
    EXPECT_EQ(untrusted.exception,
              "The server's certificate was refused: unable to get local issuer certificate");
    EXPECT_TRUE(checks.empty());
}

TEST_F(HTTPRequestTest, ACallbackThatThrowsIsLoggedAndThePumpGoesOn) {
    server->SetRoute("/a", TestRoute::Answer(200, "a"));
    auto throwing = Net::HTTPRequest::Create(
        server->Url("/a"), [](Net::HTTPRequest&, Net::HTTPResponse*) { throw std::runtime_error("boom"); });
    throwing->Send();
    Outcome second;
    // Sent before the first request has finished, so both are in the pump together and the
    // exception from one must not cost the other its delivery.
    auto other = Get(server->Url("/a"), second);
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    EXPECT_EQ(second.calls, 1);
    // The exception ends up in the log, exactly once, with the text of what() at its end.
    EXPECT_EQ(log.Count(Engine::LogType::Exception, "HTTPRequest finished callback raised: boom"), 1);
}

TEST_F(HTTPRequestTest, ARequestWhoseOwnerIsGoneIsDroppedSilently) {
    server->SetRoute("/slow", TestRoute::Answer(200, "x").Delay(200));
    auto* owner = Engine::GameObject::Create("Owner");
    Outcome outcome;
    auto request = Net::HTTPRequest::Create(server->Url("/slow"),
                                            [&](Net::HTTPRequest&, Net::HTTPResponse*) { ++outcome.calls; });
    request->SetOwner(owner);
    request->Send();
    // The reply is held back for 200 ms, so the owner goes away while the transfer is still in
    // flight.
    Engine::Object::Destroy(owner);
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    EXPECT_EQ(outcome.calls, 0);
    // The local shared pointer keeps the request readable. Aborted is the only trace of the drop,
    // since the callback is skipped.
    EXPECT_EQ(request->State(), Net::HTTPRequest::States::Aborted);
}

TEST_F(HTTPRequestTest, ResetWithTransfersInFlightCallsNothing) {
    // This route does not answer, so neither request can finish by itself before the reset.
    server->SetRoute("/never", TestRoute::Silent());
    Outcome first;
    Outcome second;
    auto a = Get(server->Url("/never"), first);
    auto b = Get(server->Url("/never"), second);
    // Two hits prove that both requests reached the server, so the reset meets real transfers and
    // not ones still waiting to start.
    ASSERT_TRUE(StepUntil([&] { return server->Hits("/never") == 2; }));
    Net::NetworkPump::ResetForTests();
    EXPECT_FALSE(Net::NetworkPump::Instance().HasTransfers());
    // A few more frames give a wrongly kept callback the chance to run before the counts are
    // checked.
    RunFrames(3);
    EXPECT_EQ(first.calls + second.calls, 0);
}

}  // namespace
