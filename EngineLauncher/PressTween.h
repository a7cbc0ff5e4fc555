#pragma once

// The pulse a launcher button gives when it is pressed: its scale follows a short curve (up to
// 1.1, down to 0.96, back to 1) and ends at exactly 1. A button already pulsing ignores further
// presses until its pulse ends.
//
//   PressTween press;
//   press.Press(*launcher, pressedButton->transform());   // the routine runs on the launcher
//
// Main thread.

#include <cstddef>
#include <vector>

#include "Platform/Engine/AnimationCurve.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Transform.h"

class PressTween {
public:
    // Starts the pulse of `pressed` as a routine on `host`, which must not outlive this object;
    // nothing for a null transform or one that pulses already.
    void Press(Engine::MonoBehaviour& host, Engine::Transform* pressed);

    // The pulses under way.
    size_t running() const { return running_.size(); }
    const Engine::AnimationCurve& curve() const { return curve_; }

private:
    Engine::Routine Pulse(Engine::WeakRef<Engine::Transform> target);

    std::vector<Engine::WeakRef<Engine::Transform>> running_;
    Engine::AnimationCurve curve_{{0.0f, 1.0f}, {0.08f, 1.1f}, {0.16f, 0.96f}, {0.24f, 1.0f}};
};
