#pragma once

// A load on the launcher's HttpGet: `total` requests against an HTTPS server on loopback, keeping
// `inFlight` of them open at once (each answer issues the next request from inside its callback,
// as the launcher's own stages chain their requests). Each request id gets one route kind, mixed
// evenly over the run, and so one expected answer:
//
//   Body         the first stack gets 200 and the route's body       success with that body
//   NotModified  the first stack gets 304 without a body             success without a body
//   Fallback     the first stack gets 404 or 500, the second 200     success with the second body
//   Stall        the first stack hears nothing until its stall       success with the second body
//                time-out ends it, the second gets 200
//   NotFound     both stacks get 404                                 failure
//   ServerError  both stacks get 500                                 failure
//   Dropped      both stacks lose the connection inside the body     failure
//   Refused      nothing accepts the connection                      failure
//
// Stalled routes never answer; the first stack's stall time-out ends them (UseNetSettings
// shortens it to kStallSeconds). They are routed so that the second stack is answered: its
// time-out is the launcher's fixed 30 seconds, which would make every run last half a minute.
//
//   ReadyHttpLoad::UseNetSettings(certificates);
//   ReadyHttpLoad load(launcher, *host, certificates, 10000, 256);
//   load.StartServer();
//   ASSERT_TRUE(load.Run(120));
//   load.StopServer();              // checks the server's hits, then frees its threads and sockets
//   EXPECT_EQ(load.Faults(), std::vector<std::string>{});
//
// The bookkeeping is allocated in the constructor, the server and the refused socket only in
// StartServer, so that heap and descriptors measured before StartServer and after StopServer see
// the client's side alone. Main thread only.

#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/NetworkPump.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

class ReadyHttpLoad {
public:
    enum class Kind { Body, NotModified, Fallback, Stall, NotFound, ServerError, Dropped, Refused };
    static constexpr int kKinds = 8;

    ReadyHttpLoad(ready& launcher, Engine::MonoBehaviour& host,
                  const TestSupport::TestCertificates& certificates, int total, int inFlight)
        : launcher_(launcher),
          host_(&host),
          certificates_(certificates),
          total_(total),
          inFlight_(inFlight),
          records_(static_cast<size_t>(total)) {
        faults_.reserve(kFaultLimit + 1);
    }
    ~ReadyHttpLoad() { StopServer(); }
    ReadyHttpLoad(const ReadyHttpLoad&) = delete;
    ReadyHttpLoad& operator=(const ReadyHttpLoad&) = delete;

    // The stall time-out of the first stack. An answer that starts later than this counts as a
    // stall too unless its body is large enough to lift libcurl's average speed over the limit
    // at once: with one second, 304s and 3-byte bodies failed the first stack on a busy machine.
    // Four seconds is far beyond any answer's latency here and keeps the stalls a small part of
    // the run.
    static constexpr long kStallSeconds = 4;

    // The test CA, and the short stall time-out.
    static void UseNetSettings(const TestSupport::TestCertificates& certificates) {
        Net::NetSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        settings.lowSpeedTimeSeconds = kStallSeconds;
        Net::NetSettings::Set(settings);
    }

    // Of every hundred requests, how many have each kind (in the order of Kind).
    static constexpr std::array<int, kKinds> kShares = {70, 2, 8, 1, 6, 5, 5, 3};

    static Kind KindOf(int id) {
        // A permutation of the hundred slots, so that the kinds interleave over the run.
        int slot = (id * 37) % 100;
        for (int kind = 0; kind < kKinds; ++kind) {
            if (slot < kShares[kind]) return static_cast<Kind>(kind);
            slot -= kShares[kind];
        }
        return Kind::Body;
    }
    static bool Succeeds(Kind kind) {
        return kind == Kind::Body || kind == Kind::NotModified || kind == Kind::Fallback ||
               kind == Kind::Stall;
    }

    // Starts the server with every route of the run, and a socket that refuses connections.
    void StartServer() {
        int stalls = 0;
        for (int id = 0; id < total_; ++id) stalls += KindOf(id) == Kind::Stall ? 1 : 0;
        // Every request holds at most one connection, and a stalled route holds its thread until
        // the server stops.
        server_ = std::make_unique<TestSupport::TestHttpsServer>(
            certificates_,
            TestSupport::TestHttpsServer::Workers{static_cast<size_t>(inFlight_ + stalls + 8)});
        using TestSupport::TestRoute;
        for (int route = 0; route < kBodyRoutes; ++route)
            server_->SetRoute(fmt::format("/ok/{}", route), TestRoute::Answer(200, RouteBody(route)));
        server_->SetRoute("/304", TestRoute::Answer(304));
        server_->SetRoute("/404", TestRoute::Answer(404, "missing"));
        server_->SetRoute("/500", TestRoute::Answer(500, "broken"));
        server_->SetRoute("/drop", TestRoute::Answer(200, std::string(20000, 'd')).DropAfter(1000));
        for (int id = 0; id < total_; ++id) {
            const Kind kind = KindOf(id);
            if (kind == Kind::Fallback)
                server_->SetRouteSequence(PathOf(id), {TestRoute::Answer(id % 2 == 0 ? 404 : 500),
                                                       TestRoute::Answer(200, Body(id))});
            if (kind == Kind::Stall)
                server_->SetRouteSequence(PathOf(id),
                                          {TestRoute::Silent(), TestRoute::Answer(200, Body(id))});
        }
        // Bound and never listening: a connection to it is refused at once.
        refusing_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(refusing_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(refusing_, reinterpret_cast<sockaddr*>(&address), &length);
        refusedPort_ = ntohs(address.sin_port);
    }

    // Issues the first `inFlight` requests (unless a run before did) and steps frames until every
    // request has answered, or `until` of them; false when `realLimitSeconds` passed first, or
    // when it stopped at `until` short of the total.
    bool Run(double realLimitSeconds, int until = -1) {
        const int goal = until < 0 ? total_ : until;
        const auto start = std::chrono::steady_clock::now();
        while (issued_ < inFlight_ && issued_ < total_) Issue();
        const bool done =
            TestSupport::StepUntil([this, goal] { return answered_ >= goal; }, realLimitSeconds) &&
            answered_ == total_;
        wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return done;
    }

    // Lets every transfer still open end, and steps a few frames more, so that an answer that
    // comes twice has had its chance to.
    bool Settle() {
        const bool idle = TestSupport::RunUntilNetworkIdle();
        TestSupport::StepUntil([n = 0]() mutable { return ++n > 3; });
        return idle;
    }

    // Checks how often the server was asked for each route (when every request answered), then
    // stops it: its threads, its sockets and its records go, and so does the refusing socket.
    void StopServer() {
        if (server_) {
            if (answered_ == total_) CheckHits();
            server_.reset();
        }
        if (refusing_ >= 0) ::close(refusing_);
        refusing_ = -1;
    }

    // One line per request whose answers break the contract (none, two, the wrong outcome, the
    // wrong body; with `unansweredToo` false, a request without an answer passes) and per route
    // asked the wrong number of times; empty when all is well. The first lines only, and then
    // how many more there were.
    std::vector<std::string> Faults(bool unansweredToo = true) const {
        std::vector<std::string> lines = faults_;
        int more = faultCount_ > kFaultLimit ? faultCount_ - kFaultLimit : 0;
        for (int id = 0; id < total_; ++id) {
            const Record& record = records_[static_cast<size_t>(id)];
            if (!unansweredToo && record.successes + record.failures == 0) continue;
            const std::string line = RecordFault(id);
            if (line.empty()) continue;
            if (static_cast<int>(lines.size()) < kFaultLimit)
                lines.push_back(line);
            else
                ++more;
        }
        if (more > 0) lines.push_back(fmt::format("and {} more", more));
        return lines;
    }

    int total() const { return total_; }
    int answered() const { return answered_; }
    // Every callback run, a second answer to one request included.
    int answers() const { return answers_; }
    double wallSeconds() const { return wallSeconds_; }
    // Requests of a kind, and of those how many succeeded.
    int Requests(Kind kind) const { return Tally(kind, false); }
    int Successes(Kind kind) const { return Tally(kind, true); }

private:
    static constexpr int kBodyRoutes = 16;
    static constexpr int kFaultLimit = 20;

    struct Record {
        int successes = 0;
        int failures = 0;
        bool wrongBody = false;
    };

    // Sizes around libcurl's 16 KiB pieces and the first stack's 4 KiB fragment size.
    static std::string RouteBody(int route) {
        static constexpr std::array<size_t, 8> kSizes = {3, 100, 1000, 4096, 16384, 16385, 40000, 65536};
        return std::string(kSizes[static_cast<size_t>(route) % kSizes.size()],
                           static_cast<char>('a' + route));
    }
    static std::string Body(int id) { return fmt::format("body of request {}", id); }

    std::string PathOf(int id) const {
        switch (KindOf(id)) {
            case Kind::Body:
                return fmt::format("/ok/{}", id % kBodyRoutes);
            case Kind::NotModified:
                return "/304";
            case Kind::Fallback:
                return fmt::format("/fallback/{}", id);
            case Kind::Stall:
                return fmt::format("/stall/{}", id);
            case Kind::NotFound:
                return "/404";
            case Kind::ServerError:
                return "/500";
            case Kind::Dropped:
                return "/drop";
            case Kind::Refused:
                return "/refused";
        }
        return "/";
    }
    std::string UrlOf(int id) const {
        if (KindOf(id) == Kind::Refused) return fmt::format("https://127.0.0.1:{}/refused", refusedPort_);
        return server_->Url(PathOf(id));
    }
    // The body a success must carry; none for a 304.
    static std::optional<std::string> ExpectedBody(int id) {
        switch (KindOf(id)) {
            case Kind::Body:
                return RouteBody(id % kBodyRoutes);
            case Kind::Fallback:
            case Kind::Stall:
                return Body(id);
            default:
                return std::nullopt;
        }
    }

    void Issue() {
        const int id = issued_++;
        launcher_.HttpGet(
            host_.get(), UrlOf(id),
            [this, id](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
                Answer(id, true, &body);
            },
            [this, id] { Answer(id, false, nullptr); });
    }

    void Answer(int id, bool success, const std::optional<std::vector<uint8_t>>* body) {
        Record& record = records_[static_cast<size_t>(id)];
        ++answers_;
        if (record.successes + record.failures == 0) ++answered_;
        ++(success ? record.successes : record.failures);
        if (success) {
            const std::optional<std::string> expected = ExpectedBody(id);
            const bool same = body->has_value() == expected.has_value() &&
                              (!expected || std::string((*body)->begin(), (*body)->end()) == *expected);
            if (!same) record.wrongBody = true;
        }
        if (issued_ < total_) Issue();
    }

    std::string RecordFault(int id) const {
        const Record& record = records_[static_cast<size_t>(id)];
        const bool succeeds = Succeeds(KindOf(id));
        const int answers = record.successes + record.failures;
        if (answers == 1 && record.successes == (succeeds ? 1 : 0) && !record.wrongBody) return {};
        return fmt::format("request {} ({}): {} successes, {} failures{}, expected one {}", id, PathOf(id),
                           record.successes, record.failures, record.wrongBody ? ", a wrong body" : "",
                           succeeds ? "success" : "failure");
    }

    void AddFault(std::string line) {
        if (faultCount_++ < kFaultLimit) faults_.push_back(std::move(line));
    }

    // Each stack asks the server once: a request that the first stack ends asks once, one that
    // falls back asks twice.
    void CheckHits() {
        std::vector<int> expected(kBodyRoutes + 4, 0);
        for (int id = 0; id < total_; ++id) {
            const Kind kind = KindOf(id);
            int hits = 0;
            if (kind == Kind::Fallback || kind == Kind::Stall) hits = 2;
            if (kind == Kind::Fallback || kind == Kind::Stall || kind == Kind::Refused) {
                const int seen = server_->Hits(PathOf(id));
                if (kind != Kind::Refused && seen != hits)
                    AddFault(fmt::format("{} asked {} times, expected {}", PathOf(id), seen, hits));
                continue;
            }
            const size_t slot = kind == Kind::Body          ? static_cast<size_t>(id % kBodyRoutes)
                                : kind == Kind::NotModified ? kBodyRoutes
                                : kind == Kind::NotFound    ? kBodyRoutes + 1
                                : kind == Kind::ServerError ? kBodyRoutes + 2
                                                            : kBodyRoutes + 3;
            expected[slot] += (kind == Kind::Body || kind == Kind::NotModified) ? 1 : 2;
        }
        for (size_t slot = 0; slot < expected.size(); ++slot) {
            const std::string path = slot < kBodyRoutes        ? fmt::format("/ok/{}", slot)
                                     : slot == kBodyRoutes     ? "/304"
                                     : slot == kBodyRoutes + 1 ? "/404"
                                     : slot == kBodyRoutes + 2 ? "/500"
                                                               : "/drop";
            const int seen = server_->Hits(path);
            if (seen != expected[slot])
                AddFault(fmt::format("{} asked {} times, expected {}", path, seen, expected[slot]));
        }
        if (server_->Hits("/refused") != 0) AddFault("the refused route reached the server");
    }

    int Tally(Kind kind, bool successesOnly) const {
        int count = 0;
        for (int id = 0; id < total_; ++id)
            if (KindOf(id) == kind && (!successesOnly || records_[static_cast<size_t>(id)].successes > 0))
                ++count;
        return count;
    }

    ready& launcher_;
    // The host may be destroyed while requests are in flight; then no request follows.
    Engine::WeakRef<Engine::MonoBehaviour> host_;
    const TestSupport::TestCertificates& certificates_;
    const int total_;
    const int inFlight_;
    std::vector<Record> records_;
    std::vector<std::string> faults_;
    int faultCount_ = 0;
    std::unique_ptr<TestSupport::TestHttpsServer> server_;
    int refusing_ = -1;
    int refusedPort_ = 0;
    int issued_ = 0;
    int answered_ = 0;
    int answers_ = 0;
    double wallSeconds_ = 0;
};
