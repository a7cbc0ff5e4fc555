#pragma once

// Moves a panel (and so the content of its scroll view) towards a target local position, a
// little more each frame, and calls a finish callback once it is there.
//
// Each update moves the panel by the fraction 1 - e^(-strength * dt) of the remaining way,
// with dt the frame's unscaled delta. When the remaining distance after a step is below 0.1
// units the panel is put exactly on the target, the spring disables itself, and then
// `onFinished` runs once (with `current` set to this spring). The move goes through the scroll
// view on the same object when there is one (transform and clip offset together), else it moves
// the transform and shifts the panel's clip offset back by the same amount.
//
//   SpringPanel* spring = SpringPanel::Begin(panel->gameObject(), target, 8);
//   spring->onFinished = [this] { OnSpringPanelFinished(); };

#include <functional>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Vector3.h"

class SpringPanel : public Engine::MonoBehaviour {
public:
    using OnFinished = std::function<void()>;

    // The spring that is running its finish callback.
    static SpringPanel*& current();
    // Empties the current slot (tests).
    static void ResetForTests();

    SpringPanel() = default;
    SpringPanel(const SpringPanel&) = default;

    // Takes (or adds) the spring of the object, aims it at `position` with `strength`, clears its
    // finish callback and enables it.
    static SpringPanel* Begin(Engine::GameObject* go, Engine::Vector3 position, float strength);

    Engine::Vector3 target;
    float strength = 10;
    OnFinished onFinished;

protected:
    void Update() override;

private:
    void AdvanceTowardsPosition();
};
