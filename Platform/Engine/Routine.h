#pragma once

// Routines: per-frame resumable functions written as C++20 coroutines.
//
// A routine is a member function (or free function) returning `Routine` that uses `co_await`
// on one of the waits below. It is started on a component with `MonoBehaviour::StartCoroutine`,
// which runs it at once up to its first suspension and returns a `Coroutine` handle. The player
// resumes waiting routines once per frame, after `Update`, in start order: first those waiting
// for the next frame or for a predicate, then those whose timed wait is due. A wait that began
// in the current frame is never due in that same frame.
//
// A routine ends when it returns, when it is stopped (`StopCoroutine`, `StopAllCoroutines`), or
// when its owner is disabled or destroyed. An exception that escapes a routine is written to the
// engine log at exception level and ends that routine only.
//
//   Engine::Routine Splash::Run() {
//       co_await Engine::WaitForSeconds(1.0);      // scaled time
//       co_await FadeOut(1.5);                     // another routine, run to its end
//       co_await Engine::NextFrame();
//   }
//   StartCoroutine(Run());
//
// g++ 12 pitfalls: never write a capturing lambda as a coroutine (its captures die with the
// lambda object), and never take reference parameters that are used after a suspension: pass
// values. Member-function routines are fine: `this` is copied into the frame, and the routine
// is ended before its owner is freed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

class RoutineScheduler;
struct RoutineState;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as part of the awaiting one, to its end; its exception, if any,
    // is raised again in the awaiting routine.
    struct Awaiter {
        Handle child;
        ~Awaiter();
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };
    Awaiter operator co_await() && { return Awaiter{std::exchange(handle_, {})}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }
    Handle handle_;
};

// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, ScaledTime, UnscaledTime, Predicate };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
};

namespace detail {
void SuspendOn(Routine::Handle handle, RoutineWait wait);
}

// Resume at the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { detail::SuspendOn(handle, {WaitKind::NextFrame, 0, {}}); }
    void await_resume() const noexcept {}
};

// Resume at the first frame whose scaled time has reached now + seconds. Never resumes while
// the time scale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(double seconds_) : seconds(seconds_) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

// Like WaitForSeconds, on unscaled time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double seconds_) : seconds(seconds_) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

// Resume at the first later frame on which the predicate holds. The predicate is asked once per
// frame; one that raises ends the routine (logged).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate_) : predicate(std::move(predicate_)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) {
        detail::SuspendOn(handle, {WaitKind::Predicate, 0, std::move(predicate)});
    }
    void await_resume() const noexcept {}
};

// The handle StartCoroutine returns. Stopping an ended routine does nothing.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const Coroutine&) const = default;

private:
    uint64_t id_ = 0;
};

}  // namespace Engine
