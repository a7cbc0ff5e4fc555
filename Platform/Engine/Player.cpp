#include "Platform/Engine/Player.h"

#include <algorithm>
#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/Engine/ScopedValue.h"
#include "Platform/Engine/Time.h"

namespace Engine {

Player& Player::Instance() {
    static Player player;
    return player;
}

void Player::AddStartupHook(StartupPhase phase, std::string name, std::function<void()> hook) {
    hooks_.push_back({phase, std::move(name), std::move(hook)});
}

int Player::AddNetworkPump(std::function<void()> pump) {
    int id = nextPumpId_++;
    pumps_.emplace_back(id, std::move(pump));
    return id;
}

void Player::RemoveNetworkPump(int id) {
    pumps_.erase(std::remove_if(pumps_.begin(), pumps_.end(), [id](const auto& p) { return p.first == id; }),
                 pumps_.end());
}

void Player::Boot(const std::string& firstScene) {
    MainThread::Claim("Player::Boot");
    auto runPhase = [this](StartupPhase phase) {
        // Copied: a hook may register further hooks, which run next time, not now.
        std::vector<Hook> hooks = hooks_;
        for (const Hook& hook : hooks) {
            if (hook.phase != phase) continue;
            CallGuarded([&hook] { return fmt::format("Start-up hook {}", hook.name); }, hook.run);
        }
        SceneRegistry::Instance().FreeDestroyed();
    };
    runPhase(StartupPhase::CrashReportSetup);
    runPhase(StartupPhase::AfterAssembliesLoaded);
    runPhase(StartupPhase::BeforeSceneLoad);
    SceneManager::LoadSceneNow(firstScene);
    SceneRegistry::Instance().FreeDestroyed();
    runPhase(StartupPhase::AfterSceneLoad);
    booted_ = true;
}

void Player::EndPhase() { SceneRegistry::Instance().FreeDestroyed(); }

void Player::DeliverMessages() {
    MainThread::Check("Message delivery");
    for (QueuedMessage& message : MessageQueue::Instance().TakeAll()) {
        GameObject* target = GameObject::Find(message.objectName);
        if (target == nullptr) {
            Debug::LogWarning(fmt::format("SendMessage: no active object named '{}' for '{}'; message dropped",
                                          LogText::Escape(message.objectName),
                                          LogText::Escape(message.methodName)));
            continue;
        }
        int handled = 0;
        for (Component* component : target->components()) {
            const MessageTable* table = component->GetMessageTable();
            const MessageTable::Handler* handler = table != nullptr ? table->Find(message.methodName) : nullptr;
            if (handler == nullptr || !component->IsAlive()) continue;
            ++handled;
            // The context is formatted only when a handler throws, so a delivered reply costs no
            // formatting.
            CallGuarded(
                [&message] {
                    return fmt::format("Message {}.{}", LogText::Escape(message.objectName),
                                       LogText::Escape(message.methodName));
                },
                [handler, component, &message] { (*handler)(component, message.text); });
        }
        if (handled == 0) {
            Debug::LogWarning(fmt::format("SendMessage: '{}' has no receiver for '{}'; message dropped",
                                          LogText::Escape(message.objectName),
                                          LogText::Escape(message.methodName)));
        }
    }
}

void Player::Step(double deltaSeconds) {
    MainThread::Check("Player::Step");
    ScopedValue inFrame(inFrame_, true);
    Time::Advance(deltaSeconds);
    Input::BeginFrame();
    // Each phase is guarded as a whole as well as per callback: what the per-callback guards
    // cannot catch (the phase's own bookkeeping running out of memory, say) still leaves the
    // later phases of the frame to run.
    CallGuarded("Message delivery", [this] { DeliverMessages(); });
    EndPhase();

    CallGuarded("Network pumps", [this] {
        // Copied: a pump may add or remove pumps, which takes effect next frame.
        std::vector<std::function<void()>> pumps;
        pumps.reserve(pumps_.size());
        for (const auto& pump : pumps_) pumps.push_back(pump.second);
        for (const auto& pump : pumps) CallGuarded("Network pump", pump);
    });
    EndPhase();

    SceneRegistry& registry = SceneRegistry::Instance();
    // Each pass walks the components that existed when it began; later ones wait a frame.
    CallGuarded("Start pass", [&registry] {
        const size_t count = registry.ComponentsInOrder().size();
        for (size_t i = 0; i < count; ++i) {
            Component* component = registry.ComponentsInOrder()[i];
            if (component->started_ || !component->isActiveAndEnabled()) continue;
            component->started_ = true;
            CallGuarded("Start", [component] { component->Start(); });
        }
    });
    EndPhase();

    RunStartedPass("Update pass", "Update", [](Component* component) { component->Update(); });
    EndPhase();

    CallGuarded("Routine pass", [] { RoutineScheduler::Instance().ResumeDue(); });
    EndPhase();

    RunStartedPass("LateUpdate pass", "LateUpdate", [](Component* component) { component->LateUpdate(); });
    EndPhase();

    CallGuarded("Scene load", [] { SceneManager::PerformPendingLoad(); });
    EndPhase();
}

void Player::RunStartedPass(std::string_view pass, std::string_view where, void (*callback)(Component*)) {
    SceneRegistry& registry = SceneRegistry::Instance();
    CallGuarded(pass, [&registry, where, callback] {
        const size_t count = registry.ComponentsInOrder().size();
        for (size_t i = 0; i < count; ++i) {
            Component* component = registry.ComponentsInOrder()[i];
            if (component->started_ && component->isActiveAndEnabled()) {
                CallGuarded(where, [component, callback] { callback(component); });
            }
        }
    });
}

void Player::Shutdown() { CallGuarded("Saving preferences", [] { Engine::PlayerPrefs::Save(); }); }

void Player::ResetForTests() {
    Player& player = Instance();
    player.hooks_.clear();
    player.pumps_.clear();
    player.booted_ = false;
    // The frame flag is owned by the frame that raised it (a reset from inside a frame leaves it
    // to that frame); the main thread goes back to the initial thread until the next boot.
    MainThread::Release();
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Player", &Engine::Player::ResetForTests};

}  // namespace
