/*
 * Routines are handed to the shared scheduler with this behaviour as their owner, and that pointer
 * is what later stops them as a group.
 */
#include "Platform/Engine/MonoBehaviour.h"

#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/RoutineScheduler.h"

namespace Engine {

// The scheduler was given a raw owner pointer, so its routines must be stopped before that pointer
// dangles.
MonoBehaviour::~MonoBehaviour() { RoutineScheduler::Instance().StopAll(this); }

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    // Checked before the activity test too, so a wrong thread fails even on an inactive owner.
    MainThread::Check("StartCoroutine");
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(fmt::format("Coroutine couldn't be started because the game object '{}' is inactive",
                                      gameObject() != nullptr ? gameObject()->name() : std::string()));
        // The routine was taken by value, so it is dropped here without being scheduled.
        return {};
    }
    return RoutineScheduler::Instance().Start(this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(Coroutine coroutine) { RoutineScheduler::Instance().Stop(coroutine); }

void MonoBehaviour::StopAllCoroutines() { RoutineScheduler::Instance().StopAll(this); }

void MonoBehaviour::OnStopRunning() { RoutineScheduler::Instance().StopAll(this); }

}  // namespace Engine
