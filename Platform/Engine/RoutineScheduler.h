#pragma once

// Runs the routines of every component. Owned by the player; components reach it through
// MonoBehaviour::StartCoroutine and friends. See Routine.h for the contract.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Engine/Routine.h"

namespace Engine {

class MonoBehaviour;

struct RoutineState {
    uint64_t id = 0;
    MonoBehaviour* owner = nullptr;  // A routine is ended before its owner is freed.
    Routine::Handle root;
    Routine::Handle current;
    RoutineWait wait;
    int64_t waitFrame = 0;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    // Runs the routine to its first suspension before returning.
    Coroutine Start(MonoBehaviour* owner, Routine routine);
    void Stop(Coroutine coroutine);
    void StopAll(const MonoBehaviour* owner);

    // Frame phase: next-frame and predicate waits first, then timed waits that are due.
    void ResumeDue();

    // Routines that have neither ended nor been stopped (of one owner, or of all).
    size_t RunningCount(const MonoBehaviour* owner = nullptr) const;

    // Ends every routine without running it further.
    static void ResetForTests();

private:
    void Resume(RoutineState* state);
    bool IsDue(const RoutineState& state, bool timedPass);
    void Sweep();

    std::vector<std::unique_ptr<RoutineState>> states_;
    uint64_t nextId_ = 1;
    int iterating_ = 0;
};

}  // namespace Engine
