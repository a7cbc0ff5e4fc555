#include "Platform/Engine/Player.h"

#include <algorithm>
#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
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
    auto runPhase = [this](StartupPhase phase) {
        // Copied: a hook may register further hooks, which run next time, not now.
        std::vector<Hook> hooks = hooks_;
        for (const Hook& hook : hooks) {
            if (hook.phase == phase) CallGuarded(fmt::format("Start-up hook {}", hook.name), hook.run);
        }
        SceneRegistry::Instance().FreeDestroyed();
    };
    runPhase(StartupPhase::CrashReportSetup);
    runPhase(StartupPhase::AfterAssembliesLoaded);
    runPhase(StartupPhase::BeforeSceneLoad);
    SceneManager::LoadSceneNow(firstScene);
    runPhase(StartupPhase::AfterSceneLoad);
    booted_ = true;
}

void Player::EndPhase() { SceneRegistry::Instance().FreeDestroyed(); }

void Player::DeliverMessages() {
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
            try {
                (*handler)(component, message.text);
            } catch (...) {
                // The context is formatted only here, so a delivered reply costs no formatting.
                LogEscapedException(fmt::format("Message {}.{}", LogText::Escape(message.objectName),
                                                LogText::Escape(message.methodName)),
                                    std::current_exception());
            }
        }
        if (handled == 0) {
            Debug::LogWarning(fmt::format("SendMessage: '{}' has no receiver for '{}'; message dropped",
                                          LogText::Escape(message.objectName),
                                          LogText::Escape(message.methodName)));
        }
    }
    EndPhase();
}

void Player::Step(double deltaSeconds) {
    inFrame_ = true;
    Time::Advance(deltaSeconds);
    Input::BeginFrame();
    DeliverMessages();

    std::vector<std::function<void()>> pumps;
    for (const auto& pump : pumps_) pumps.push_back(pump.second);
    for (const auto& pump : pumps) CallGuarded("Network pump", pump);
    EndPhase();

    SceneRegistry& registry = SceneRegistry::Instance();
    // Each pass walks the components that existed when it began; later ones wait a frame.
    size_t count = registry.ComponentsInOrder().size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = registry.ComponentsInOrder()[i];
        if (component->started_ || !component->isActiveAndEnabled()) continue;
        component->started_ = true;
        CallGuarded("Start", [component] { component->Start(); });
    }
    EndPhase();

    count = registry.ComponentsInOrder().size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = registry.ComponentsInOrder()[i];
        if (component->started_ && component->isActiveAndEnabled()) {
            CallGuarded("Update", [component] { component->Update(); });
        }
    }
    EndPhase();

    RoutineScheduler::Instance().ResumeDue();
    EndPhase();

    count = registry.ComponentsInOrder().size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = registry.ComponentsInOrder()[i];
        if (component->started_ && component->isActiveAndEnabled()) {
            CallGuarded("LateUpdate", [component] { component->LateUpdate(); });
        }
    }
    EndPhase();

    SceneManager::PerformPendingLoad();
    EndPhase();
    inFrame_ = false;
}

void Player::Shutdown() { CallGuarded("Saving preferences", [] { Engine::PlayerPrefs::Save(); }); }

void Player::Reset() {
    hooks_.clear();
    pumps_.clear();
    booted_ = false;
    inFrame_ = false;
}

}  // namespace Engine
