#pragma once

// The touch area of a widget. There is no physics here: the kit only sizes colliders, switches
// them on and off, and reads them to tell whether a button can be hit. Enabled is the component's
// own flag.

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Vector3.h"

class BoxCollider final : public Engine::Component {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    Engine::Vector3 center;
    Engine::Vector3 size;
};
