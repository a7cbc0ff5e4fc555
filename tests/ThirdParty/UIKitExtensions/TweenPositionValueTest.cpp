/*
 * Exercises a tween that adds its interpolated offset to an object's position at each sample
 * instead of placing the object there, so the distance moved depends on how many samples were
 * taken. The tests sample by hand or let stepped frames do it, then compare the transform in local
 * or world space. The last test covers the static Begin, which hands back the ordinary placing
 * tween.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/TweenPosition.h"
#include "Platform/UIKit/UISprite.h"
#include "ThirdParty/UIKitExtensions/TweenPositionValue.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Engine::Vector3;

class TweenPositionValueTest : public TestSupport::EngineTestBase {
protected:
    // An offset tween on a fresh object at `start`, not yet playing.
    TweenPositionValue* MakeTween(const Vector3& start, Engine::GameObject* parent = nullptr) {
        auto* go = Engine::GameObject::Create("Drifter", parent);
        go->transform()->SetLocalPosition(start);
        auto* tween = go->AddComponent<TweenPositionValue>();
        // Disabled so that a stepped frame does not add an offset the test did not ask for;
        // PlayForward starts it where frames are wanted.
        tween->SetEnabled(false);
        return tween;
    }
};

// Factors are floats, so 0.6f times 10 is not exactly 6; the tolerance absorbs that.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

TEST_F(TweenPositionValueTest, AFullPlayDriftsByTheSumOfEverySample) {
    TweenPositionValue* tween = MakeTween({0, 0, 0});
    tween->to = Vector3(0, 10, 0);
    tween->duration = 1;
    tween->PlayForward();
    // Quarter-second frames sample the factors 0, 0.25, 0.5, 0.75 and 1: 0 + 2.5 + 5 + 7.5 + 10.
    const double expected[] = {0, 2.5, 7.5, 15, 25};
    for (double y : expected) {
        Step(0.25);
        ExpectNear(tween->transform()->localPosition(), {0, y, 0});
    }
    EXPECT_FALSE(tween->enabled());
    // Had the finished tween gone on sampling factor 1, these three frames would carry y from 25
    // to 55.
    RunFrames(3, 0.25);
    ExpectNear(tween->transform()->localPosition(), {0, 25, 0});
}

TEST_F(TweenPositionValueTest, EachSampleAddsItsInterpolatedOffset) {
    struct Case {
        const char* name;
        Vector3 from;
        Vector3 to;
        float factor;
        Vector3 moved;
    };
    const Case cases[] = {
        {"half of (0,10,0)", {0, 0, 0}, {0, 10, 0}, 0.5f, {0, 5, 0}},
        {"factor 0 with from zero stays", {0, 0, 0}, {4, 4, 4}, 0.0f, {0, 0, 0}},
        {"factor 0 adds from", {1, -2, 3}, {9, 9, 9}, 0.0f, {1, -2, 3}},
        {"factor 1 adds to", {1, -2, 3}, {9, 9, 9}, 1.0f, {9, 9, 9}},
        {"between both", {2, 0, 0}, {0, 4, 0}, 0.25f, {1.5, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, because samples accumulate, and a start away from zero, so that
        // adding and placing give different results. In the last case a quarter of the way from
        // (2,0,0) to (0,4,0) is (1.5,1,0), which ends at (101.5,51,0).
        TweenPositionValue* tween = MakeTween({100, 50, 0});
        tween->from = c.from;
        tween->to = c.to;
        tween->Sample(c.factor, false);
        ExpectNear(tween->transform()->localPosition(), Vector3(100, 50, 0) + c.moved);
    }
}

TEST_F(TweenPositionValueTest, ASecondSampleAddsOnTopOfTheFirst) {
    TweenPositionValue* tween = MakeTween({0, 0, 0});
    tween->to = Vector3(0, 10, 0);
    tween->Sample(0.5f, false);
    ExpectNear(tween->value(), {0, 5, 0});
    // 0.6 of 10 adds 6 to the 5 already there; a placing tween would end at 6.
    tween->Sample(0.6f, false);
    ExpectNear(tween->value(), {0, 11, 0});
}

TEST_F(TweenPositionValueTest, WorldSpaceMovesTheWorldPosition) {
    auto* parent = Engine::GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 20, 0});
    TweenPositionValue* tween = MakeTween({1, 1, 0}, parent);
    tween->worldSpace = true;
    ExpectNear(tween->value(), {11, 21, 0});
    tween->to = Vector3(3, 0, 2);
    // The parent is neither turned nor scaled, so the world offset (3,0,2) changes the local
    // position by the same amount.
    tween->Sample(1, false);
    ExpectNear(tween->transform()->position(), {14, 21, 2});
    ExpectNear(tween->transform()->localPosition(), {4, 1, 2});
    ExpectNear(tween->position(), {14, 21, 2});
}

TEST_F(TweenPositionValueTest, AnAnchoredWidgetMovesByWholeUnitsAndCarriesItsAnchors) {
    auto* target = Engine::GameObject::Create("Target");
    auto* go = Engine::GameObject::Create("Widget");
    auto* widget = go->AddComponent<UISprite>();
    widget->leftAnchor.Set(target->transform(), 0, 5);
    widget->bottomAnchor.Set(target->transform(), 0, -3);
    auto* tween = go->AddComponent<TweenPositionValue>();
    tween->SetEnabled(false);
    // The offset is rounded to (2,-2) and its z dropped. The two anchors with a target take the
    // same shift, 5 + 2 = 7 and -3 - 2 = -5; the right anchor has no target and stays at 0.
    tween->SetValue({2.4, -1.6, 3});
    ExpectNear(go->transform()->localPosition(), {2, -2, 0});
    EXPECT_EQ(widget->leftAnchor.absolute, 7);
    EXPECT_EQ(widget->bottomAnchor.absolute, -5);
    EXPECT_EQ(widget->rightAnchor.absolute, 0);

    // Without anchors the offset goes to the position unrounded.
    auto* free = Engine::GameObject::Create("Free");
    free->AddComponent<UISprite>();
    auto* freeTween = free->AddComponent<TweenPositionValue>();
    freeTween->SetEnabled(false);
    freeTween->SetValue({2.4, -1.6, 3});
    ExpectNear(free->transform()->localPosition(), {2.4, -1.6, 3});
}

TEST_F(TweenPositionValueTest, StartAndEndTakeTheCurrentPosition) {
    TweenPositionValue* tween = MakeTween({100, 50, 0});
    tween->SetStartToCurrentValue();
    ExpectNear(tween->from, {100, 50, 0});
    tween->transform()->SetLocalPosition({-1, 2, 3});
    tween->SetEndToCurrentValue();
    ExpectNear(tween->to, {-1, 2, 3});
}

TEST_F(TweenPositionValueTest, BeginMakesThePlainPositionTween) {
    auto* go = Engine::GameObject::Create("Target");
    TweenPosition* placed = TweenPositionValue::Begin(go, 0, {5, 5, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(go->GetComponent<TweenPosition>(), placed);
    EXPECT_EQ(go->GetComponent<TweenPositionValue>(), nullptr);
    ExpectNear(go->transform()->localPosition(), {5, 5, 0});
    EXPECT_FALSE(placed->enabled());

    auto* child = Engine::GameObject::Create("Child", go);
    // The child sits at its parent's origin, world (5,5,0), which becomes from. The last vector is
    // an end position and not an offset, so the child rests at (8,5,0) and not at (13,10,0).
    TweenPosition* moving = TweenPositionValue::Begin(child, 1, {8, 5, 0}, true);
    EXPECT_TRUE(moving->worldSpace);
    EXPECT_TRUE(moving->enabled());
    ExpectNear(moving->from, {5, 5, 0});
    ExpectNear(moving->to, {8, 5, 0});
    RunFrames(6, 0.25);
    ExpectNear(child->transform()->position(), {8, 5, 0});
}

}  // namespace
