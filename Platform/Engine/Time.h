#pragma once

// The engine's clocks, read anywhere on the main thread. The player advances them once at the
// start of each frame: scaled time by delta x timeScale, unscaled time by the raw delta.
//
// The delta comes from the player's clock source: the host uses the real (steady) clock, tests
// step a virtual clock with a chosen delta. Wall-clock "now" comes from the same source: on the
// virtual clock it is a fixed start instant plus the unscaled time, so tests can pin dates.

#include <cstdint>

namespace Engine {

class Time {
public:
    static double time() { return State().time; }
    static double deltaTime() { return State().deltaTime; }
    static double unscaledTime() { return State().unscaledTime; }
    static double unscaledDeltaTime() { return State().unscaledDeltaTime; }
    static double realtimeSinceStartup() { return State().unscaledTime; }
    static double timeScale() { return State().timeScale; }
    // Negative scales are treated as 0.
    static void SetTimeScale(double scale);
    static int64_t frameCount() { return State().frameCount; }

    // Seconds since the Unix epoch (UTC), from the current clock source.
    static double WallClockUnixSeconds();

    // Clock source. Virtual: wall clock = start instant + unscaled time. Real: the system clock.
    static void UseVirtualClock(double wallClockStartUnixSeconds);
    static void UseRealClock();
    static bool IsVirtualClock() { return State().virtualClock; }

    // Called by the player at the start of a frame.
    static void Advance(double unscaledDelta);
    static void ResetForTests();

private:
    struct Clocks {
        double time = 0;
        double deltaTime = 0;
        double unscaledTime = 0;
        double unscaledDeltaTime = 0;
        double timeScale = 1;
        int64_t frameCount = 0;
        bool virtualClock = false;
        double wallClockStart = 0;
    };
    static Clocks& State();
};

}  // namespace Engine
