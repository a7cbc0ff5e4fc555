/*
 * Passes control between nested routines and records what a suspended one waits for. Awaiting a
 * child makes it the state's current frame and runs it directly; when it ends, its parent becomes
 * current again and continues. A root that ends marks the state finished instead.
 */
#include "Platform/Engine/Routine.h"

#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/Time.h"

namespace Engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    if (promise.parent) {
        if (promise.state != nullptr) promise.state->current = promise.parent;
        return promise.parent;
    }
    if (promise.state != nullptr) promise.state->finished = true;
    // Returns control to whoever resumed the chain; the frame stays suspended here, so its
    // exception can still be read until the frame is destroyed.
    return std::noop_coroutine();
}

Routine::Awaiter::~Awaiter() {
    // The awaiter lives in the parent's frame, so destroying a waiting parent also destroys its
    // child, and so on down the chain.
    if (child) child.destroy();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    Routine::promise_type& promise = child.promise();
    promise.state = parent.promise().state;
    promise.parent = parent;
    if (promise.state != nullptr) promise.state->current = child;
    return child;
}

void Routine::Awaiter::await_resume() {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

namespace detail {

void SuspendOn(Routine::Handle handle, RoutineWait wait) {
    RoutineState* state = handle.promise().state;
    if (state == nullptr) return;
    state->current = handle;
    state->wait = std::move(wait);
    state->waitFrame = Time::frameCount();
}

}  // namespace detail

void WaitForSeconds::await_suspend(Routine::Handle handle) {
    detail::SuspendOn(handle, {WaitKind::ScaledTime, Time::time() + seconds, {}});
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle handle) {
    detail::SuspendOn(handle, {WaitKind::UnscaledTime, Time::unscaledTime() + seconds, {}});
}

}  // namespace Engine
