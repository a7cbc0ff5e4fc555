/*
 * Eases a panel to its target, one step per Update, until it snaps into place and switches itself
 * off. Begin reuses the spring already on the object, so a second call redirects the motion under
 * way instead of adding a rival one.
 */
#include "Platform/UIKit/SpringPanel.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIScrollView.h"

SpringPanel*& SpringPanel::current() {
    static SpringPanel* slot = nullptr;
    return slot;
}

SpringPanel* SpringPanel::Begin(Engine::GameObject* go, Engine::Vector3 position, float strength) {
    auto* spring = go->GetComponent<SpringPanel>();
    if (spring == nullptr) spring = go->AddComponent<SpringPanel>();
    spring->target = position;
    spring->strength = strength;
    // Drops the callback of an earlier run, so a caller sets its own after Begin returns.
    spring->onFinished = nullptr;
    spring->SetEnabled(true);
    return spring;
}

void SpringPanel::Update() { AdvanceTowardsPosition(); }

void SpringPanel::AdvanceTowardsPosition() {
    const double dt = Engine::Time::unscaledDeltaTime();
    Engine::Transform* t = transform();
    const Engine::Vector3 before = t->localPosition();
    // The exponential makes the motion independent of the frame rate: two steps of dt leave the
    // same remainder as one of 2 * dt. With strength 8 and dt 0.05 the step is 1 - e^-0.4, about
    // 0.33 of the way.
    Engine::Vector3 after = Engine::Vector3::Lerp(before, target, 1.0 - std::exp(-strength * dt));
    const bool done = (after - target).magnitude() < 0.1;
    if (done) {
        after = target;
        // Must come before the callback: a callback that calls Begin enables the spring again, and
        // disabling it afterwards would stop that new run.
        SetEnabled(false);
    }
    const Engine::Vector3 offset = after - before;
    if (auto* view = GetComponent<UIScrollView>()) {
        view->MoveRelative(offset);
    } else {
        t->SetLocalPosition(after);
        if (auto* panel = GetComponent<UIPanel>()) {
            const Engine::Vector2 clip = panel->clipOffset();
            // Moving the transform by +10 in x takes 10 off the clip offset, so the clipping
            // window stays put while the content moves.
            panel->SetClipOffset({clip.x - offset.x, clip.y - offset.y});
        }
    }
    if (done && onFinished) {
        // The destructor empties the slot on every way out, a throwing callback included.
        struct ClearCurrent {
            ~ClearCurrent() { SpringPanel::current() = nullptr; }
        } clear;
        current() = this;
        // A copy, so a callback that begins the spring again may replace `onFinished`.
        OnFinished callback = onFinished;
        callback();
    }
}

void SpringPanel::ResetForTests() { current() = nullptr; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "SpringPanel",
                                       &SpringPanel::ResetForTests};

}  // namespace
