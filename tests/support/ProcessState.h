#pragma once

// One reset of everything process-wide, for fixtures and benchmarks.
//
// The rule: a class that keeps process-wide state gives it a `static void ResetForTests()` and
// registers that function from its own source file (see Platform/Engine/ProcessStateRegistry.h).
// Nothing here lists classes: ResetProcessState resets whatever the test program links in,
// upper layers first, and then puts back the harness's defaults. A new slot therefore needs no
// edit in any fixture.

namespace TestSupport {

// 2026-01-01 00:00:00 UTC: the virtual wall clock starts here unless a test says otherwise.
inline constexpr double kDefaultWallClockStart = 1767225600.0;

// Resets every registered process-wide state, then restores the harness defaults: the virtual
// clock at kDefaultWallClockStart with a time scale of 1.
void ResetProcessState();

}  // namespace TestSupport
