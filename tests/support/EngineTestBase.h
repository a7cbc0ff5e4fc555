#pragma once

// The smallest fixture for engine tests: a clean engine on the virtual clock, with a capturing
// log sink, and frame stepping. LauncherHarness builds on it.

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace TestSupport {

// Restores every process-wide engine state to its defaults: scene, routines, messages, scenes,
// player hooks, clocks, input.
void ResetEngineState();

class EngineTestBase : public ::testing::Test {
protected:
    // 2026-01-01 00:00:00 UTC: the virtual wall clock starts here unless a test says otherwise.
    static constexpr double kDefaultWallClockStart = 1767225600.0;

    EngineTestBase();
    // Tears the scene down before the fixture's members go, so callbacks never see a dead fixture.
    void TearDown() override;

    // One frame of the player with the given delta (seconds).
    void Step(double deltaSeconds = 1.0 / 60);
    void RunFrames(int frames, double deltaSeconds = 1.0 / 60);
    // Steps frames of `deltaSeconds` until at least `seconds` of unscaled time have passed.
    void RunFor(double seconds, double deltaSeconds = 1.0 / 60);
    // Steps until the predicate holds; false when `frameLimit` frames passed first.
    bool RunUntil(const std::function<bool()>& predicate, int frameLimit = 10000, double deltaSeconds = 1.0 / 60);

    TestSupport::LogCapture log;
};

}  // namespace TestSupport
