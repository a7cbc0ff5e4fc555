#pragma once

// Marks a scroll view whose content centres on a child when it stops. Layout code asks whether a
// view has one; the centring itself is not modelled here (nothing calls `onFinished`).

#include <functional>

#include "Platform/Engine/MonoBehaviour.h"

class UICenterOnChild : public Engine::MonoBehaviour {
public:
    UICenterOnChild() = default;
    UICenterOnChild(const UICenterOnChild&) = default;

    float springStrength = 8;
    std::function<void()> onFinished;
};
