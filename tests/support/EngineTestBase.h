#pragma once

// The smallest fixture for engine tests: a clean process on the virtual clock, with a capturing
// log sink, and frame stepping. LauncherHarness builds on it.
//
// Before and after each test it resets every process-wide state the test program links in
// (TestSupport::ResetProcessState). A class with such state registers its own reset; no fixture
// keeps a list. Before the reset that ends a test, TearDown fails the test when it left work
// behind: queued messages, running routines, a pending scene load. A test that means to leave
// one says so with AllowLeftovers.

#include <functional>

#include <gtest/gtest.h>

#include "Platform/Engine/Debug.h"
#include "tests/support/LeftoverCheck.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessState.h"

namespace TestSupport {

class EngineTestBase : public ::testing::Test {
protected:
    static constexpr double kDefaultWallClockStart = TestSupport::kDefaultWallClockStart;

    EngineTestBase();
    // Reports leftovers, then tears the scene down before the fixture's members go, so callbacks
    // never see a dead fixture.
    void TearDown() override;

    // This test leaves that kind of work behind on purpose.
    void AllowLeftovers(Leftover kind) { leftovers_.Allow(kind); }
    const LeftoverCheck& leftoverCheck() const { return leftovers_; }

    // One frame of the player with the given delta (seconds).
    void Step(double deltaSeconds = 1.0 / 60);
    void RunFrames(int frames, double deltaSeconds = 1.0 / 60);
    // Steps frames of `deltaSeconds` until at least `seconds` of unscaled time have passed.
    void RunFor(double seconds, double deltaSeconds = 1.0 / 60);
    // Steps until the predicate holds; false when `frameLimit` frames passed first.
    bool RunUntil(const std::function<bool()>& predicate, int frameLimit = 10000, double deltaSeconds = 1.0 / 60);

    TestSupport::LogCapture log;

private:
    LeftoverCheck leftovers_;
};

}  // namespace TestSupport
