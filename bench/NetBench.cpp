// Cost of the network client's per-frame pump with nothing to do, alone and as part of a frame.

#include <benchmark/benchmark.h>

#include "Platform/Engine/Player.h"
#include "Platform/Net/NetworkPump.h"
#include "tests/support/ProcessState.h"

namespace {

void BM_NetworkPumpIdle(benchmark::State& state) {
    TestSupport::ResetProcessState();
    Net::NetworkPump& pump = Net::NetworkPump::Instance();
    for (auto _ : state) pump.Pump();
    TestSupport::ResetProcessState();
}
BENCHMARK(BM_NetworkPumpIdle);

void BM_FrameWithIdleNetworkPump(benchmark::State& state) {
    TestSupport::ResetProcessState();
    Engine::Player& player = Engine::Player::Instance();
    player.AddNetworkPump([] { Net::NetworkPump::Instance().Pump(); });
    for (auto _ : state) player.Step(1.0 / 60);
    TestSupport::ResetProcessState();
}
BENCHMARK(BM_FrameWithIdleNetworkPump);

}  // namespace
