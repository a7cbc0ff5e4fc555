// The engine's animation curve: Hermite segments with the keys' tangents, ends held, key order.

#include <gtest/gtest.h>

#include <limits>

#include "Platform/Engine/AnimationCurve.h"

namespace {

TEST(AnimationCurve, FlatTangentsEaseBetweenKeys) {
    const Engine::AnimationCurve curve{{0.0f, 1.0f}, {0.08f, 1.1f}, {0.16f, 0.96f}, {0.24f, 1.0f}};
    struct Case {
        float time;
        float value;
    };
    for (const Case& c : {Case{0, 1}, Case{0.02f, 1.015625f}, Case{0.04f, 1.05f}, Case{0.08f, 1.1f},
                          Case{0.12f, 1.03f}, Case{0.16f, 0.96f}, Case{0.2f, 0.98f}, Case{0.24f, 1}}) {
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5) << c.time;
    }
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
    // Slope 1 at both ends of a unit segment from 0 to 1 is the straight line.
    const Engine::AnimationCurve line{{0, 0, 1, 1}, {1, 1, 1, 1}};
    EXPECT_NEAR(line.Evaluate(0.25f), 0.25f, 1e-6);
    EXPECT_NEAR(line.Evaluate(0.7f), 0.7f, 1e-6);
    // A steep out-tangent overshoots early.
    const Engine::AnimationCurve steep{{0, 0, 0, 4}, {1, 1, 0, 0}};
    // The out-tangent has weight t³ - 2t² + t, which is 0.125 at the middle, so slope 4 adds 0.5
    // to the plain midpoint and gives 1.
    EXPECT_NEAR(steep.Evaluate(0.5f), 0.5f + 0.125f * 4, 1e-6);
}

TEST(AnimationCurve, EndsHoldAndEdgeCases) {
    const Engine::AnimationCurve curve{{1, 2}, {2, 5}};
    EXPECT_EQ(curve.Evaluate(-10), 2);
    EXPECT_EQ(curve.Evaluate(10), 5);
    // NaN compares false with every key time; the expected result is the first key's value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2);
    EXPECT_EQ(Engine::AnimationCurve().Evaluate(1), 0);
    const Engine::AnimationCurve single{{1, 7}};
    EXPECT_EQ(single.Evaluate(0), 7);
    EXPECT_EQ(single.Evaluate(3), 7);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent turns the segment into a step that keeps the left value until the next
    // key.
    const Engine::AnimationCurve step{{0, 1, 0, inf}, {1, 3}};
    EXPECT_EQ(step.Evaluate(0.9f), 1);
}

TEST(AnimationCurve, KeysStaySortedAndATakenTimeIsRefused) {
    Engine::AnimationCurve curve{{2, 20}, {0, 0}};
    // The return value is the index where the key landed, or -1 if its time is taken. The refused
    // key must leave the stored value 10 alone.
    EXPECT_EQ(curve.AddKey({1, 10}), 1);
    EXPECT_EQ(curve.AddKey({1, 99}), -1);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0].time, 0);
    EXPECT_EQ(curve.keys()[1].value, 10);
    EXPECT_EQ(curve.keys()[2].time, 2);
}

}  // namespace
