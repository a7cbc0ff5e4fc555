/*
 * Drives the engine player frame by frame for tests and brackets each test with a reset of process
 * state, once in the constructor and once in TearDown.
 */
#include "tests/support/EngineTestBase.h"

#include "Platform/Engine/Player.h"
#include "Platform/Engine/Time.h"

namespace TestSupport {

EngineTestBase::EngineTestBase() { ResetProcessState(); }

void EngineTestBase::TearDown() {
    // Must come before the reset, which would clear the work being looked for.
    LeftoverCheck::Report(leftovers_.EngineLeftovers());
    ResetProcessState();
}

void EngineTestBase::Step(double deltaSeconds) { Engine::Player::Instance().Step(deltaSeconds); }

void EngineTestBase::RunFrames(int frames, double deltaSeconds) {
    for (int i = 0; i < frames; ++i) Step(deltaSeconds);
}

void EngineTestBase::RunFor(double seconds, double deltaSeconds) {
    const double end = Engine::Time::unscaledTime() + seconds;
    // A tiny tolerance so that 60 steps of 1/60 count as one second.
    while (Engine::Time::unscaledTime() + 1e-9 < end) Step(deltaSeconds);
}

bool EngineTestBase::RunUntil(const std::function<bool()>& predicate, int frameLimit, double deltaSeconds) {
    for (int i = 0; i < frameLimit; ++i) {
        if (predicate()) return true;
        Step(deltaSeconds);
    }
    // Looks once more after the last frame; with a limit of 0 this is the only check.
    return predicate();
}

}  // namespace TestSupport
