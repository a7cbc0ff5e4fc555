/*
 * Presses gather in a pending set until the start of a frame moves them into the down set, which
 * key queries read. Both sets sit behind one mutex in a function-local static, so they are
 * constructed on first use.
 */
#include "Platform/Engine/Input.h"

#include <mutex>
#include <set>
#include <utility>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

struct InputState {
    std::mutex mutex;
    std::set<KeyCode> pending;
    std::set<KeyCode> down;
};

InputState& State() {
    static InputState state;
    return state;
}

}  // namespace

void Input::PressKey(KeyCode key) {
    InputState& state = State();
    std::lock_guard lock(state.mutex);
    state.pending.insert(key);
}

void Input::BeginFrame() {
    InputState& state = State();
    std::lock_guard lock(state.mutex);
    // Replaces the whole set, so last frame's keys drop out even when nothing was pressed since.
    state.down = std::exchange(state.pending, {});
}

bool Input::GetKeyDown(KeyCode key) {
    InputState& state = State();
    std::lock_guard lock(state.mutex);
    return state.down.count(key) > 0;
}

void Input::ResetForTests() {
    InputState& state = State();
    std::lock_guard lock(state.mutex);
    state.pending.clear();
    state.down.clear();
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Input", &Engine::Input::ResetForTests};

}  // namespace
