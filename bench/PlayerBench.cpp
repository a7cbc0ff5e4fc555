// Cost of one player frame with many live components and routines, and of message delivery.

#include <benchmark/benchmark.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Player.h"
#include "tests/support/ProcessState.h"

namespace {

class Ticker : public Engine::MonoBehaviour {
public:
    int updates = 0;
    const Engine::MessageTable* GetMessageTable() const override {
        // Built on the first call and shared by all Tickers; being static, it keeps the returned
        // pointer valid.
        static const auto table = Engine::MessageTable::Of<Ticker>({{"Ping", &Ticker::Ping}});
        return &table;
    }
    void Ping(const std::string&) { ++updates; }
    Engine::Routine Loop() {
        // Never finishes by itself, so each started routine stays live and the load does not
        // shrink as frames go by.
        for (;;) co_await Engine::NextFrame();
    }

protected:
    void Update() override { ++updates; }
};

void BM_FrameWithComponentsAndRoutines(benchmark::State& state) {
    TestSupport::ResetProcessState();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* ticker = Engine::GameObject::Create("Ticker")->AddComponent<Ticker>();
        ticker->StartCoroutine(ticker->Loop());
    }
    Engine::Player& player = Engine::Player::Instance();
    for (auto _ : state) player.Step(1.0 / 60);
    // An item is one component with its routine for one frame: 100 tickers over 1000 iterations
    // count as 100,000.
    state.SetItemsProcessed(state.iterations() * count);
    TestSupport::ResetProcessState();
}
BENCHMARK(BM_FrameWithComponentsAndRoutines)->Arg(100)->Arg(1000);

void BM_MessageDelivery(benchmark::State& state) {
    TestSupport::ResetProcessState();
    // Fifty objects with another name, so that reaching Target by name is not measured in an
    // otherwise empty scene.
    for (int i = 0; i < 50; ++i) Engine::GameObject::Create("Other");
    Engine::GameObject::Create("Target")->AddComponent<Ticker>();
    Engine::Player& player = Engine::Player::Instance();
    for (auto _ : state) {
        // One frame follows each batch of 100 messages, so the figure per item includes a
        // hundredth of a Step.
        for (int i = 0; i < 100; ++i) Engine::SendMessage("Target", "Ping", "reply");
        player.Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    TestSupport::ResetProcessState();
}
BENCHMARK(BM_MessageDelivery);

}  // namespace
