#include "Platform/Engine/RoutineScheduler.h"

#include <algorithm>
#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"

namespace Engine {

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

Coroutine RoutineScheduler::Start(MonoBehaviour* owner, Routine routine) {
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
    ++iterating_;
    for (bool timedPass : {false, true}) {
        const size_t count = states_.size();
        for (size_t i = 0; i < count; ++i) {
            RoutineState* state = states_[i].get();
            if (!IsDue(*state, timedPass)) continue;
            if (state->wait.kind == WaitKind::Predicate) {
                bool ready = false;
                try {
                    ready = state->wait.predicate && state->wait.predicate();
                } catch (const std::exception& e) {
                    Debug::LogException(fmt::format("Routine wait condition raised: {}", e.what()));
                    state->stopped = true;
                    continue;
                }
                if (!ready) continue;
            }
            Resume(state);
        }
    }
    --iterating_;
    Sweep();
}

void RoutineScheduler::Resume(RoutineState* state) {
    state->running = true;
    state->wait = {};
    ++iterating_;
    state->current.resume();
    --iterating_;
    state->running = false;
    if (state->finished && state->root.promise().exception) {
        try {
            std::rethrow_exception(state->root.promise().exception);
        } catch (const std::exception& e) {
            Debug::LogException(fmt::format("Routine raised: {}", e.what()));
        } catch (...) {
            Debug::LogException("Routine raised a non-standard exception");
        }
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
    RoutineScheduler& scheduler = Instance();
    for (auto& state : scheduler.states_) state->stopped = true;
    scheduler.iterating_ = 0;
    scheduler.Sweep();
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "RoutineScheduler",
                                       &Engine::RoutineScheduler::ResetForTests};

}  // namespace
