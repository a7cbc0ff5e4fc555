#include "Platform/Engine/RoutineScheduler.h"

#include <algorithm>

#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/ScopedValue.h"
#include "Platform/Engine/Time.h"

namespace Engine {

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

Coroutine RoutineScheduler::Start(MonoBehaviour* owner, Routine routine) {
    MainThread::Check("StartCoroutine");
    if (!routine.valid()) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->owner = owner;
    state->root = routine.release();
    state->current = state->root;
    state->root.promise().state = state.get();
    RoutineState* raw = state.get();
    states_.push_back(std::move(state));
    Resume(raw);
    Coroutine handle(raw->id);
    Sweep();
    return handle;
}

void RoutineScheduler::Stop(Coroutine coroutine) {
    for (auto& state : states_) {
        if (state->id == coroutine.id()) state->stopped = true;
    }
    Sweep();
}

void RoutineScheduler::StopAll(const MonoBehaviour* owner) {
    for (auto& state : states_) {
        if (state->owner == owner) state->stopped = true;
    }
    Sweep();
}

bool RoutineScheduler::IsDue(const RoutineState& state, bool timedPass) {
    if (state.finished || state.stopped || state.running) return false;
    // A wait that began in this frame is first due in the next one.
    if (state.waitFrame >= Time::frameCount()) return false;
    switch (state.wait.kind) {
        case WaitKind::NextFrame: return !timedPass;
        case WaitKind::Predicate: return !timedPass;
        case WaitKind::ScaledTime: return timedPass && Time::time() >= state.wait.until;
        case WaitKind::UnscaledTime: return timedPass && Time::unscaledTime() >= state.wait.until;
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    {
        // States are not freed while the passes walk them; the sweep after the passes frees them.
        ScopedValue depth(iterating_, iterating_ + 1);
        for (bool timedPass : {false, true}) {
            const size_t count = states_.size();
            for (size_t i = 0; i < count; ++i) {
                RoutineState* state = states_[i].get();
                if (!IsDue(*state, timedPass)) continue;
                if (state->wait.kind == WaitKind::Predicate) {
                    bool ready = false;
                    const bool asked = CallGuarded("Routine wait condition", [state, &ready] {
                        ready = state->wait.predicate && state->wait.predicate();
                    });
                    if (!asked) {
                        state->stopped = true;
                        continue;
                    }
                    if (!ready) continue;
                }
                Resume(state);
            }
        }
    }
    Sweep();
}

void RoutineScheduler::Resume(RoutineState* state) {
    {
        // The depth guard is made first, so it ends last: the state stays allocated until
        // `running` has been lowered again.
        ScopedValue depth(iterating_, iterating_ + 1);
        ScopedValue running(state->running, true);
        state->wait = {};
        // A routine's own exceptions are kept in its promise; this catches one thrown by the
        // machinery around it, and such a routine cannot go on.
        if (!CallGuarded("Routine", [state] { state->current.resume(); })) state->stopped = true;
    }
    if (state->finished && state->root.promise().exception) {
        LogEscapedException("Routine", state->root.promise().exception);
    }
}

void RoutineScheduler::Sweep() {
    if (iterating_ > 0) return;
    auto ended = [](const std::unique_ptr<RoutineState>& state) {
        return !state->running && (state->finished || state->stopped);
    };
    std::vector<std::unique_ptr<RoutineState>> dead;
    for (auto& state : states_) {
        if (ended(state)) dead.push_back(std::move(state));
    }
    states_.erase(std::remove(states_.begin(), states_.end(), nullptr), states_.end());
    // Destroying a frame runs its locals' destructors, which may stop other routines.
    for (auto& state : dead) {
        if (state->root) state->root.destroy();
    }
}

size_t RoutineScheduler::RunningCount(const MonoBehaviour* owner) const {
    return static_cast<size_t>(std::count_if(states_.begin(), states_.end(), [owner](const auto& state) {
        return !state->finished && !state->stopped && (owner == nullptr || state->owner == owner);
    }));
}

void RoutineScheduler::ResetForTests() {
    // A routine that is running now (a reset from inside a routine) is freed by the sweep that
    // follows its resume; every other one is freed here.
    RoutineScheduler& scheduler = Instance();
    for (auto& state : scheduler.states_) state->stopped = true;
    scheduler.Sweep();
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "RoutineScheduler",
                                       &Engine::RoutineScheduler::ResetForTests};

}  // namespace
