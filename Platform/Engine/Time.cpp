/*
 * Keeps one process-wide set of clocks that Advance moves, and derives wall-clock time from them
 * in virtual mode or reads the system clock otherwise.
 */
#include "Platform/Engine/Time.h"

#include <chrono>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

// Built on first use, so static initializers in other files can call it in any order.
Time::Clocks& Time::State() {
    static Clocks clocks;
    return clocks;
}

// NaN fails the comparison too and becomes 0.
void Time::SetTimeScale(double scale) { State().timeScale = scale > 0 ? scale : 0; }

double Time::WallClockUnixSeconds() {
    const Clocks& clocks = State();
    if (clocks.virtualClock) return clocks.wallClockStart + clocks.unscaledTime;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

void Time::UseVirtualClock(double wallClockStartUnixSeconds) {
    State().virtualClock = true;
    State().wallClockStart = wallClockStartUnixSeconds;
}

void Time::UseRealClock() { State().virtualClock = false; }

void Time::Advance(double unscaledDelta) {
    Clocks& clocks = State();
    if (unscaledDelta < 0) unscaledDelta = 0;
    clocks.unscaledDeltaTime = unscaledDelta;
    clocks.unscaledTime += unscaledDelta;
    // With scale 0.5, a delta of 0.2 adds 0.1 to time but 0.2 to unscaledTime.
    clocks.deltaTime = unscaledDelta * clocks.timeScale;
    clocks.time += clocks.deltaTime;
    ++clocks.frameCount;
}

void Time::ResetForTests() {
    // Saved first because the assignment below clears them; a reset keeps the chosen clock source.
    bool virtualClock = State().virtualClock;
    double start = State().wallClockStart;
    State() = Clocks{};
    State().virtualClock = virtualClock;
    State().wallClockStart = start;
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Time", &Engine::Time::ResetForTests};

}  // namespace
