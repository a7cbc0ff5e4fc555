/*
 * Checks that Advance adds the full step to unscaled time but the scaled step to time.
 */
#include "Platform/Engine/Time.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeTest, ScaledTimeFollowsScaleAndUnscaledDoesNot) {
    Engine::Time::ResetForTests();
    Engine::Time::SetTimeScale(0.5);
    Engine::Time::Advance(0.2);
    EXPECT_DOUBLE_EQ(Engine::Time::deltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(Engine::Time::unscaledDeltaTime(), 0.2);
    // A negative scale counts as zero: time stays at 0.1 while unscaled time reaches 0.4.
    Engine::Time::SetTimeScale(-3);
    Engine::Time::Advance(0.2);
    EXPECT_DOUBLE_EQ(Engine::Time::time(), 0.1);
    EXPECT_DOUBLE_EQ(Engine::Time::unscaledTime(), 0.4);
    EXPECT_EQ(Engine::Time::frameCount(), 2);
    Engine::Time::ResetForTests();
}

}  // namespace
