/*
 * Checks when tweens take samples and what those samples do to a position or an alpha. A recording
 * tween appends each sample to the fixture's list for the current frame, so a test steps one frame
 * and compares what was handed over. The steps are binary fractions such as 0.25, which keeps the
 * float comparisons exact.
 */
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/TweenAlpha.h"
#include "Platform/UIKit/TweenPosition.h"
#include "Platform/UIKit/UISprite.h"
#include "Platform/UIKit/UITweener.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

struct Taken {
    float factor;
    bool finished;
    bool operator==(const Taken&) const = default;
};

// Records every sample the tweener hands over.
class RecordingTween : public UITweener {
public:
    // Must be set before the first sample, as OnUpdate follows it without a null check. Begin
    // reuses the tween already on the object, so tests set it before they call Begin.
    std::vector<std::vector<Taken>>* frames = nullptr;

protected:
    void OnUpdate(float factor, bool isFinished) override { frames->back().push_back({factor, isFinished}); }
};

class UITweenerTest : public UIKitTestBase {
protected:
    // Steps one frame and returns the samples taken in it.
    std::vector<Taken> Frame(double dt) {
        frames.emplace_back();
        Step(dt);
        return frames.back();
    }

    // Holds one empty list from the start, so back() is valid before the first frame.
    std::vector<std::vector<Taken>> frames{1};
};

// The first frame only starts the clock and samples 0, so a run of 1 second ends on the fifth
// frame of 0.25. The tween is disabled before its callbacks run.
TEST_F(UITweenerTest, SamplesFollowTheDocumentedScheduleFrameByFrame) {
    auto* go = Engine::GameObject::Create("Tween");
    go->AddComponent<RecordingTween>()->frames = &frames;
    auto* tween = UITweener::Begin<RecordingTween>(go, 1.0f);
    int finishedRuns = 0;
    tween->onFinished.emplace_back([&] {
        ++finishedRuns;
        EXPECT_EQ(UITweener::current(), tween);
        EXPECT_FALSE(tween->enabled());
    });
    EXPECT_TRUE(frames.back().empty());

    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0, false}}));
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.25f, false}}));
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.5f, false}}));
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.75f, false}}));
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{1, true}}));
    EXPECT_EQ(finishedRuns, 1);
    EXPECT_FALSE(tween->enabled());
    EXPECT_TRUE(Frame(0.25).empty());
}

TEST_F(UITweenerTest, DelayCountsFromTheStartFrameAndOnlyTheTimePastItAdvances) {
    auto* go = Engine::GameObject::Create("Tween");
    go->AddComponent<RecordingTween>()->frames = &frames;
    UITweener::Begin<RecordingTween>(go, 1.0f, 0.375f);

    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0, false}}));  // starts: begins at now + 0.375
    EXPECT_TRUE(Frame(0.25).empty());                          // 0.25 of the delay
    // 0.5 has passed since the start, and taking off the delay of 0.375 leaves 0.125.
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.125f, false}}));
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.375f, false}}));
}

TEST_F(UITweenerTest, UnscaledByDefaultAndScaledWhenAsked) {
    auto* go = Engine::GameObject::Create("Tween");
    go->AddComponent<RecordingTween>()->frames = &frames;
    auto* tween = UITweener::Begin<RecordingTween>(go, 1.0f);
    Engine::Time::SetTimeScale(0);
    Frame(0.25);
    EXPECT_EQ(Frame(0.25), (std::vector<Taken>{{0.25f, false}}));

    tween->ignoreTimeScale = false;
    // After the reset the next frame is a starting one again; with scaled time stopped, the frame
    // after it takes no sample.
    tween->ResetToBeginning();
    Frame(0.25);
    EXPECT_TRUE(Frame(0.25).empty());
}

// The factor before the turn is 0.5; adding 0.75 gives 1.25, reflected as 2 - 1.25 = 0.75.
TEST_F(UITweenerTest, PingPongTurnsAtTheEndAndLoopWraps) {
    auto* go = Engine::GameObject::Create("Tween");
    go->AddComponent<RecordingTween>()->frames = &frames;
    auto* tween = UITweener::Begin<RecordingTween>(go, 1.0f);
    tween->style = UITweener::Style::PingPong;
    Frame(0.5);
    Frame(0.5);
    EXPECT_EQ(Frame(0.75), (std::vector<Taken>{{0.75f, false}}));  // 1.25 reflected
    EXPECT_EQ(tween->direction(), -1);

    tween->style = UITweener::Style::Loop;
    // Turns the tween forward again from 0.75, so 0.5 more makes 1.25.
    tween->Play(true);
    EXPECT_EQ(Frame(0.5), (std::vector<Taken>{{0.25f, false}}));  // 1.25 wrapped
    EXPECT_TRUE(tween->enabled());
}

// With no duration, Begin records the current position as from, applies the target itself and
// leaves the tween off, so the later frame doesn't move the object.
TEST_F(UITweenerTest, PositionBeginWithoutDurationPlacesAtOnceAndStaysDisabled) {
    auto* go = Engine::GameObject::Create("Moved");
    go->transform()->SetLocalPosition({1, 2, 0});

    TweenPosition* tween = TweenPosition::Begin(go, 0, Engine::Vector3(5, 5, 0));

    EXPECT_EQ(go->transform()->localPosition(), Engine::Vector3(5, 5, 0));
    EXPECT_EQ(tween->from, Engine::Vector3(1, 2, 0));
    EXPECT_FALSE(tween->enabled());
    Step(0.25);
    EXPECT_EQ(go->transform()->localPosition(), Engine::Vector3(5, 5, 0));
}

// The move (2.4, -1.6) becomes (2, -2), z is left alone, and the left anchor's offset follows x
// from 10 to 12.
TEST_F(UITweenerTest, PositionOnAnAnchoredWidgetMovesByWholeUnitsWithItsAnchors) {
    auto* target = Engine::GameObject::Create("Target");
    auto* go = Engine::GameObject::Create("Widget");
    auto* widget = go->AddComponent<UISprite>();
    widget->leftAnchor.Set(target->transform(), 0, 10);
    auto* tween = go->AddComponent<TweenPosition>();
    tween->from = {0, 0, 0};
    tween->to = {2.4, -1.6, 3};

    tween->Sample(1, false);

    EXPECT_EQ(go->transform()->localPosition(), Engine::Vector3(2, -2, 0));
    EXPECT_EQ(widget->leftAnchor.absolute, 12);
}

// The first frame samples the start and the second stands at 0.25 / 0.5, halfway from the widget's
// 1 to 0, which is 0.5.
TEST_F(UITweenerTest, AlphaTweensTheWidgetOnItsObject) {
    auto* go = Engine::GameObject::Create("Logo");
    auto* widget = go->AddComponent<UISprite>();
    TweenAlpha::Begin(go, 0.5f, 0.0f);

    Step(0.25);
    Step(0.25);
    EXPECT_FLOAT_EQ(widget->alpha(), 0.5f);
    Step(0.25);
    EXPECT_FLOAT_EQ(widget->alpha(), 0.0f);
}

}  // namespace
