#include "EngineLauncher/PressTween.h"

#include <algorithm>

#include "Platform/Engine/Time.h"

void PressTween::Press(Engine::MonoBehaviour& host, Engine::Transform* pressed) {
    if (pressed == nullptr) return;
    const bool pulsing = std::any_of(running_.begin(), running_.end(),
                                     [pressed](const auto& entry) { return entry.get() == pressed; });
    if (pulsing) return;
    host.StartCoroutine(Pulse(Engine::WeakRef<Engine::Transform>(pressed)));
}

Engine::Routine PressTween::Pulse(Engine::WeakRef<Engine::Transform> target) {
    running_.push_back(target);
    const Engine::Transform* identity = target.get();
    auto leave = [this, identity] {
        // Entries whose transform is gone leave too, so the list never keeps dead references.
        std::erase_if(running_, [identity](const auto& entry) {
            return entry.get() == nullptr || entry.get() == identity;
        });
    };
    float t = 0;
    while (true) {
        t += static_cast<float>(Engine::Time::deltaTime());
        const float s = curve_.Evaluate(t);
        Engine::Transform* trans = target.get();
        if (trans == nullptr) {
            leave();
            co_return;
        }
        trans->SetLocalScale(Engine::Vector3(s, s, s));
        co_await Engine::NextFrame();
        // The pulse ends a little before the curve's last key; the end step puts the scale back.
        if (t >= 0.2f) {
            if (Engine::Transform* still = target.get()) still->SetLocalScale(Engine::Vector3::one());
            leave();
            co_return;
        }
    }
}
