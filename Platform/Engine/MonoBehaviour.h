#pragma once

// A component that can run routines (see Routine.h). Routines of a behaviour end when it is
// disabled, its object is deactivated, or it is destroyed.

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Engine {

class MonoBehaviour : public Component {
public:
    ~MonoBehaviour() override;

    // Runs the routine to its first suspension at once. On an inactive or disabled behaviour the
    // routine is not started (a warning is logged) and an empty handle is returned.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

protected:
    MonoBehaviour() = default;
    MonoBehaviour(const MonoBehaviour& other) = default;

    void OnStopRunning() override;
};

}  // namespace Engine
