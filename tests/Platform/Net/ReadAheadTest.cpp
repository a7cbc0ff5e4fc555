#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Net/CurlTransfer.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetworkPump.h"
#include "Platform/Net/WebRequest.h"
#include "tests/Platform/Net/NetFixture.h"

namespace {

using TestSupport::TestRoute;
using Clock = std::chrono::steady_clock;

constexpr size_t kMiB = 1024 * 1024;
// What a bounded transfer may hold: its bound and one more read of libcurl.
constexpr int64_t kMostHeld =
    static_cast<int64_t>(Net::CurlTransfer::kStreamBodyLimit) + Net::CurlTransfer::kLargeReceiveBuffer;
// The host's frame.
constexpr auto kFrame = std::chrono::microseconds(16667);

std::string PatternBody(size_t bytes) {
    std::string body(bytes, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 % 253);
    return body;
}

// Everything one request reported, in order.
struct Record {
    std::vector<size_t> fragments;
    std::string streamed;
    std::vector<std::pair<int64_t, int64_t>> progress;
    int finished = 0;
    bool hadResponse = false;
    int status = 0;
    std::string kept;
    Net::HTTPRequest::States state = Net::HTTPRequest::States::Initial;
    std::string exception;
    // The thread each callback ran on.
    std::vector<std::thread::id> threads;

    size_t Calls() const { return fragments.size() + progress.size() + static_cast<size_t>(finished); }
};

class ReadAheadTest : public TestSupport::NetFixture {
protected:
    Net::NetworkPump& pump = Net::NetworkPump::Instance();

    // A GET that records every callback; streamed in 1 MiB fragments when `streamed`.
    std::shared_ptr<Net::HTTPRequest> Send(const std::string& path, Record& record, bool streamed = true) {
        auto request = Net::HTTPRequest::Create(server->Url(path),
                                                [&record](Net::HTTPRequest& r, Net::HTTPResponse* response) {
                                                    record.threads.push_back(std::this_thread::get_id());
                                                    ++record.finished;
                                                    record.state = r.State();
                                                    record.exception = r.Exception();
                                                    record.hadResponse = response != nullptr;
                                                    if (response == nullptr) return;
                                                    record.status = response->StatusCode();
                                                    record.kept = response->DataAsText();
                                                });
        request->OnDownloadProgress = [&record](Net::HTTPRequest&, int64_t done, int64_t total) {
            record.threads.push_back(std::this_thread::get_id());
            record.progress.emplace_back(done, total);
        };
        if (streamed) {
            request->StreamFragmentSize = kMiB;
            request->OnStreamingData = [&record](Net::HTTPRequest&, Net::HTTPResponse&,
                                                 std::span<const uint8_t> fragment) {
                record.threads.push_back(std::this_thread::get_id());
                record.fragments.push_back(fragment.size());
                record.streamed.append(fragment.begin(), fragment.end());
            };
        }
        request->Send();
        return request;
    }

    // Reads ahead in 20 ms waits, with no frame between them, until the predicate holds; false
    // after `realLimitSeconds`. Every wait must last to its time point, and `check` runs after each.
    bool ReadAheadUntil(const std::function<bool()>& predicate, const std::function<void()>& check = {},
                        double realLimitSeconds = 20) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(realLimitSeconds));
        while (!predicate()) {
            if (Clock::now() >= end) return false;
            const auto until = Clock::now() + std::chrono::milliseconds(20);
            pump.ReadAhead(until);
            EXPECT_GE(Clock::now(), until);
            if (check) check();
        }
        return true;
    }

    // Frames as the host runs them: a step, then reading ahead until the next frame is due.
    bool FramesUntil(const std::function<bool()>& predicate, const std::function<void()>& check = {},
                     double realLimitSeconds = 20) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(realLimitSeconds));
        while (!predicate()) {
            if (Clock::now() >= end) return false;
            Engine::Player::Instance().Step(1.0 / 60);
            if (check) check();
            if (predicate()) break;
            pump.ReadAhead(Clock::now() + kFrame);
            if (check) check();
        }
        return true;
    }
};

TEST_F(ReadAheadTest, RunsNoCallbackAndTheNextPumpDeliversWhatItRead) {
    const std::string body = PatternBody(3 * kMiB + kMiB / 2);
    server->SetRoute("/body", TestRoute::Answer(200, body));
    Record record;
    auto request = Send("/body", record);

    // The whole body arrives and the transfer ends while no frame runs.
    ASSERT_TRUE(ReadAheadUntil([&] { return pump.HeldForClients().finished == 1; },
                               [&] { ASSERT_EQ(record.Calls(), 0u); }));
    EXPECT_EQ(pump.HeldForClients().bodyBytes, static_cast<int64_t>(body.size()));
    EXPECT_EQ(record.Calls(), 0u);
    EXPECT_EQ(request->State(), Net::HTTPRequest::States::Processing);

    Engine::Player::Instance().Step(1.0 / 60);
    EXPECT_EQ(record.fragments, (std::vector<size_t>{kMiB, kMiB, kMiB, kMiB / 2}));
    EXPECT_TRUE(record.streamed == body);
    EXPECT_EQ(record.progress, (std::vector<std::pair<int64_t, int64_t>>{
                                   {static_cast<int64_t>(body.size()), static_cast<int64_t>(body.size())}}));
    EXPECT_EQ(record.finished, 1);
    EXPECT_TRUE(record.hadResponse);
    EXPECT_EQ(record.state, Net::HTTPRequest::States::Finished);
    EXPECT_FALSE(pump.HasTransfers());
}

TEST_F(ReadAheadTest, AStreamedTransferHoldsAtMostItsBoundAndResumesAfterThePump) {
    const std::string body = PatternBody(40 * kMiB);
    const struct {
        const char* what;
        int status;
    } cases[] = {{"a success, streamed in fragments", 200}, {"an error answer, kept whole", 404}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->SetRoute("/big", TestRoute::Answer(c.status, body));
        Record record;
        auto request = Send("/big", record);
        const auto bounded = [&] { ASSERT_LE(pump.HeldForClients().bodyBytes, kMostHeld); };

        // Read ahead until the transfer pauses itself at its bound; more waits move nothing.
        ASSERT_TRUE(ReadAheadUntil([&] { return pump.HeldForClients().paused == 1; }, bounded));
        const int64_t held = pump.HeldForClients().bodyBytes;
        EXPECT_GT(held, static_cast<int64_t>(Net::CurlTransfer::kStreamBodyLimit));
        for (int i = 0; i < 3; ++i) pump.ReadAhead(Clock::now() + std::chrono::milliseconds(20));
        EXPECT_EQ(pump.HeldForClients().bodyBytes, held);
        EXPECT_EQ(pump.HeldForClients().paused, 1u);
        EXPECT_EQ(record.Calls(), 0u);

        // The pump hands the fragments over and lets the transfer read on.
        Engine::Player::Instance().Step(1.0 / 60);
        EXPECT_EQ(pump.HeldForClients().paused, 0u);
        if (c.status == 200) {
            EXPECT_LT(pump.HeldForClients().bodyBytes, static_cast<int64_t>(kMiB));
            EXPECT_GE(record.fragments.size(), 14u);
        }
        ASSERT_TRUE(FramesUntil([&] { return record.finished > 0; }, bounded));
        ASSERT_TRUE(record.hadResponse);
        EXPECT_EQ(record.status, c.status);
        if (c.status == 200) {
            EXPECT_TRUE(record.streamed == body);
            EXPECT_EQ(record.fragments, std::vector<size_t>(40, kMiB));
            EXPECT_TRUE(record.kept.empty());
        } else {
            EXPECT_TRUE(record.fragments.empty());
            EXPECT_TRUE(record.kept == body);
        }
    }
}

TEST_F(ReadAheadTest, AWholeBodyIsNotBounded) {
    // A one-shot body is the response itself: it is read ahead whole and never paused.
    const std::string body = PatternBody(24 * kMiB);
    server->SetRoute("/whole", TestRoute::Answer(200, body));
    const auto unpaused = [&] { ASSERT_EQ(pump.HeldForClients().paused, 0u); };
    const auto readWhole = [&] {
        return ReadAheadUntil([&] { return pump.HeldForClients().finished == 1; }, unpaused);
    };
    {
        SCOPED_TRACE("the engine's one-shot GET");
        auto request = Net::WebRequest::Get(server->Url("/whole"));
        request->SendWebRequest();
        ASSERT_TRUE(readWhole());
        EXPECT_EQ(pump.HeldForClients().bodyBytes, static_cast<int64_t>(body.size()));
        EXPECT_FALSE(request->isDone());
        Engine::Player::Instance().Step(1.0 / 60);
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "");
        EXPECT_TRUE(request->downloadHandler()->text() == body);
    }
    {
        SCOPED_TRACE("the streaming client without a fragment callback");
        Record record;
        auto request = Send("/whole", record, false);
        ASSERT_TRUE(readWhole());
        EXPECT_EQ(record.Calls(), 0u);
        Engine::Player::Instance().Step(1.0 / 60);
        EXPECT_EQ(record.finished, 1);
        EXPECT_TRUE(record.kept == body);
    }
}

TEST_F(ReadAheadTest, AStallStillFailsWhenTheHostReadsAhead) {
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.lowSpeedTimeSeconds = 1;
    Net::NetSettings::Set(settings);
    const std::string body = PatternBody(24 * kMiB);
    const struct {
        const char* what;
        TestRoute route;
    } cases[] = {
        {"before the answer", TestRoute::Answer(200, "late").Delay(30000)},
        // Past the bound: the transfer has paused and resumed before the connection stalls.
        {"mid-body, after a pause at the bound", TestRoute::Answer(200, body).StallAfter(20 * kMiB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->SetRoute("/stall", c.route);
        Record record;
        auto request = Send("/stall", record);
        if (c.route.stallAfterBytes) {
            ASSERT_TRUE(ReadAheadUntil([&] { return pump.HeldForClients().paused == 1; }));
        }
        // libcurl measures the speed over the last few seconds, so a stall after a burst takes
        // that long to count.
        ASSERT_TRUE(FramesUntil([&] { return record.finished > 0; }));
        EXPECT_EQ(record.state, Net::HTTPRequest::States::TimedOut);
        EXPECT_FALSE(record.hadResponse);
        EXPECT_NE(record.exception.find("too slow"), std::string::npos) << record.exception;
        if (c.route.stallAfterBytes) {
            EXPECT_TRUE(record.streamed == body.substr(0, 20 * kMiB));
        }
    }
}

TEST_F(ReadAheadTest, ATransferPausedAtItsBoundIsNotStalled) {
    // A limit that a transfer paused for three seconds would fall below: had libcurl counted the
    // pause, the transfer would fail as too slow one second after its average speed dropped under
    // 8 MiB/s (14 MiB held in three seconds).
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.lowSpeedTimeSeconds = 1;
    settings.lowSpeedLimitBytesPerSecond = 8 * static_cast<long>(kMiB);
    Net::NetSettings::Set(settings);
    const std::string body = PatternBody(40 * kMiB);
    server->SetRoute("/big", TestRoute::Answer(200, body));
    Record record;
    auto request = Send("/big", record);

    ASSERT_TRUE(ReadAheadUntil([&] { return pump.HeldForClients().paused == 1; }));
    // The main thread is busy elsewhere for three seconds, waiting on nothing but the network.
    const auto busyUntil = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < busyUntil) pump.ReadAhead(std::min(busyUntil, Clock::now() + kFrame));
    EXPECT_EQ(pump.HeldForClients().paused, 1u);
    EXPECT_EQ(pump.HeldForClients().finished, 0u);

    ASSERT_TRUE(FramesUntil([&] { return record.finished > 0; }));
    EXPECT_EQ(record.state, Net::HTTPRequest::States::Finished) << record.exception;
    EXPECT_TRUE(record.streamed == body);
}

TEST_F(ReadAheadTest, AStreamedBodyIsReadOffTheMainThreadAndHandedOverOnIt) {
    // The certificate check runs where libcurl reads the connection: on the reader thread of a
    // streamed body, on the main thread for a whole one. Every client callback runs on the main
    // thread either way.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> checkedOn;
    Engine::ServerCertificatePolicy::SetValidationCallback([&](const Engine::ServerCertificateCheck&) {
        std::lock_guard lock(mutex);
        checkedOn.push_back(std::this_thread::get_id());
        return true;
    });
    const std::string body = PatternBody(20 * kMiB + 123);
    server->SetRoute("/body", TestRoute::Answer(200, body));
    const struct {
        const char* what;
        bool streamed;
    } cases[] = {{"streamed in fragments", true}, {"kept whole", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(mutex);
            checkedOn.clear();
        }
        Record record;
        auto request = Send("/body", record, c.streamed);
        ASSERT_TRUE(FramesUntil([&] { return record.finished > 0; }));
        ASSERT_TRUE(record.hadResponse);
        if (c.streamed) {
            EXPECT_TRUE(record.streamed == body);
            EXPECT_EQ(record.fragments.size(), 21u);
            EXPECT_EQ(record.fragments.back(), 123u);
        } else {
            EXPECT_TRUE(record.kept == body);
        }
        EXPECT_EQ(record.threads, std::vector<std::thread::id>(record.Calls(), mainThread));
        std::lock_guard lock(mutex);
        ASSERT_EQ(checkedOn.size(), 1u);
        EXPECT_EQ(checkedOn[0] == mainThread, !c.streamed);
    }
}

TEST_F(ReadAheadTest, AStreamStoppedWhileItsReaderRunsMakesNoFurtherCall) {
    const std::string body = PatternBody(48 * kMiB);
    server->SetRoute("/big", TestRoute::Answer(200, body));
    enum class Stop { Abort, DestroyOwner, Reset };
    const struct {
        const char* what;
        Stop stop;
        // Stopped once the reader has paused at its bound, or while it reads.
        bool atTheBound;
    } cases[] = {
        {"aborted between frames, mid-body", Stop::Abort, false},
        {"aborted while paused at its bound", Stop::Abort, true},
        {"its owner destroyed between frames", Stop::DestroyOwner, false},
        {"the process state reset mid-body", Stop::Reset, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* owner = Engine::GameObject::Create("Owner");
        Record record;
        auto request = Send("/big", record);
        request->SetOwner(owner);
        if (c.atTheBound) {
            ASSERT_TRUE(ReadAheadUntil([&] { return pump.HeldForClients().paused == 1; }));
        } else {
            ASSERT_TRUE(FramesUntil([&] { return record.fragments.size() >= 2; }));
        }
        ASSERT_LT(record.streamed.size(), body.size());
        switch (c.stop) {
            case Stop::Abort:
                request->Abort();
                break;
            case Stop::DestroyOwner:
                Engine::Object::Destroy(owner);
                owner = nullptr;
                break;
            case Stop::Reset:
                Net::NetworkPump::ResetForTests();
                break;
        }
        const size_t callsAtTheStop = record.Calls();
        // Frames as the host runs them, reading ahead between them, long enough for the rest of
        // the body to have arrived had the reader gone on.
        for (int frame = 0; frame < 30; ++frame) {
            Engine::Player::Instance().Step(1.0 / 60);
            pump.ReadAhead(Clock::now() + kFrame);
        }
        EXPECT_EQ(record.Calls(), callsAtTheStop);
        EXPECT_EQ(record.finished, 0);
        EXPECT_FALSE(pump.HasTransfers());
        EXPECT_EQ(pump.HeldForClients().bodyBytes, 0);
        request.reset();
        if (owner != nullptr) Engine::Object::Destroy(owner);
    }
}

}  // namespace
