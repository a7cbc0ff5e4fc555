#pragma once

// A physics body reduced to its flags: the kit puts a kinematic body on clipping panels that
// must not be simulated. Nothing reads the flags here; hosts and tests may.

#include "Platform/Engine/Component.h"

class Rigidbody final : public Engine::Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;

    bool isKinematic = false;
    bool useGravity = true;
};
