#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Net/NetworkPump.h"
#include "tests/EngineLauncher/ReadyHttpLoad.h"
#include "tests/support/LauncherHarness.h"
#include "tests/support/Net/TestCertificates.h"

namespace {

class HostComponent : public Engine::MonoBehaviour {};

// The full count in the plain tree. Under the sanitizers each request costs several times as much
// CPU and memory (10,000 took over a minute and 1.2 GB there), so that tree runs a fifth of it:
// the same mix and width, every kind still a few dozen times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRequests = 2000;
#else
constexpr int kRequests = 10000;
#endif
constexpr int kInFlight = 256;

size_t OpenDescriptors() {
    // The iterator's own descriptor is counted each time alike.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// Bytes in use in malloc's arenas and in the blocks it maps on its own (large ones).
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class ReadyHttpLoadTest : public TestSupport::LauncherHarness {
protected:
    ReadyHttpLoadTest() {
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        ReadyHttpLoad::UseNetSettings(certificates);
        // The launcher never wakes: HttpGet needs no scene.
        auto* launcherObject = Engine::GameObject::Create("Launcher");
        launcherObject->SetActive(false);
        launcher = launcherObject->AddComponent<ready>();
        host = Engine::GameObject::Create("Host")->AddComponent<HostComponent>();
    }

    TestSupport::TestCertificates certificates;
    ready* launcher = nullptr;
    HostComponent* host = nullptr;
};

TEST_F(ReadyHttpLoadTest, EveryRequestOfAMixedLoadIsAnsweredOnceAndRightAndNothingStaysBehind) {
    // The warm-up runs the same mix, as wide, against a server of its own: what the clients open
    // or grow once (the multi handle and its wake-up pipe, libcurl's and OpenSSL's global state
    // and CA store, the zone rules, the pump's and the scheduler's lists at their widest) is in
    // place before the baseline.
    {
        ReadyHttpLoad warmUp(*launcher, *host, certificates, 2 * kInFlight, kInFlight);
        warmUp.StartServer();
        ASSERT_TRUE(warmUp.Run(60));
        ASSERT_TRUE(warmUp.Settle());
        warmUp.StopServer();
        ASSERT_EQ(warmUp.Faults(), std::vector<std::string>{});
    }
    ReadyHttpLoad load(*launcher, *host, certificates, kRequests, kInFlight);
    // The test's own record of the log (each failed request logs its cause line) is not the
    // client's heap: it is emptied before both figures.
    log.Clear();
    const size_t descriptorsBefore = OpenDescriptors();
    const size_t heapBefore = HeapInUse();

    load.StartServer();
    ASSERT_TRUE(load.Run(90)) << load.answered() << " of " << load.total() << " answered";
    ASSERT_TRUE(load.Settle());
    load.StopServer();

    const int causeLines = log.Count(Engine::LogType::Warning, "cause: GET ");
    log.Clear();
    const size_t descriptorsAfter = OpenDescriptors();
    const size_t heapAfter = HeapInUse();
    EXPECT_EQ(load.Faults(), std::vector<std::string>{});
    EXPECT_EQ(load.answered(), kRequests);
    EXPECT_EQ(load.answers(), kRequests);
    for (int kind = 0; kind < ReadyHttpLoad::kKinds; ++kind) {
        const auto k = static_cast<ReadyHttpLoad::Kind>(kind);
        SCOPED_TRACE(kind);
        EXPECT_EQ(load.Requests(k), kRequests / 100 * ReadyHttpLoad::kShares[static_cast<size_t>(kind)]);
        EXPECT_EQ(load.Successes(k), ReadyHttpLoad::Succeeds(k) ? load.Requests(k) : 0);
    }
    // One cause line for each request that failed.
    int failures = 0;
    for (int kind = 0; kind < ReadyHttpLoad::kKinds; ++kind) {
        const auto k = static_cast<ReadyHttpLoad::Kind>(kind);
        failures += load.Requests(k) - load.Successes(k);
    }
    EXPECT_EQ(causeLines, failures);
    EXPECT_EQ(descriptorsAfter, descriptorsBefore);
#if !defined(__SANITIZE_ADDRESS__)
    // Both figures are taken with no server running, so they hold the client's side alone. A leak
    // of the smallest block (32 bytes) per request would be 320,000 bytes; the tolerance leaves
    // room for what libcurl keeps per host and port it has seen (this run's server and refusing
    // socket are new to it) and for allocator rounding, and nothing per request.
    constexpr size_t kTolerance = 64 * 1024;
    EXPECT_LE(heapAfter, heapBefore + kTolerance) << "heap in use grew by " << (heapAfter - heapBefore);
#else
    // The sanitizer replaces malloc; its leak check at exit stands in for the heap comparison.
    (void)heapBefore;
    (void)heapAfter;
#endif
    EXPECT_EQ(log.Count(Engine::LogType::Error, ""), 0);
    EXPECT_EQ(log.Count(Engine::LogType::Exception, ""), 0);
}

TEST_F(ReadyHttpLoadTest, AHostThatLeavesMidLoadHearsNothingMoreAndLeavesNothingOpen) {
    // Destroyed, the host's requests are dropped on either stack. Deactivated, its routines stop:
    // a first stack already under way may still answer, a second one never starts or is
    // stopped, and no new request can start on it.
    const struct {
        const char* what;
        bool destroy;
    } rows[] = {{"destroyed", true}, {"deactivated", false}};
    constexpr int kTotal = 4 * kInFlight;
    {
        ReadyHttpLoad warmUp(*launcher, *host, certificates, kInFlight, kInFlight);
        warmUp.StartServer();
        ASSERT_TRUE(warmUp.Run(60));
        ASSERT_TRUE(warmUp.Settle());
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto* target = Engine::GameObject::Create("Target")->AddComponent<HostComponent>();
        ReadyHttpLoad load(*launcher, *target, certificates, kTotal, kInFlight);
        const size_t descriptorsBefore = OpenDescriptors();
        const size_t heapBefore = HeapInUse();
        load.StartServer();
        // Leaves once a good share has answered, with a full width of requests in flight.
        load.Run(60, kTotal / 2);
        ASSERT_GE(load.answered(), kTotal / 2);
        if (r.destroy)
            Engine::Object::Destroy(target->gameObject());
        else
            target->gameObject()->SetActive(false);
        const int answeredWhenLeft = load.answered();
        ASSERT_TRUE(load.Settle());
        EXPECT_EQ(Net::NetworkPump::Instance().TransferCount(), 0u);
        if (r.destroy) {
            EXPECT_EQ(load.answered(), answeredWhenLeft);
        }
        EXPECT_LT(load.answered(), kTotal);
        EXPECT_EQ(load.answers(), load.answered());
        EXPECT_EQ(load.Faults(false), std::vector<std::string>{});
        load.StopServer();
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
#if !defined(__SANITIZE_ADDRESS__)
        // As in the full load; fewer requests, the same allowance for what libcurl keeps per host.
        EXPECT_LE(HeapInUse(), heapBefore + 64 * 1024)
            << "heap in use grew by " << (HeapInUse() - heapBefore);
#else
        (void)heapBefore;
#endif
        if (!r.destroy) Engine::Object::Destroy(target->gameObject());
    }
}

}  // namespace
