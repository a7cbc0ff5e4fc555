#include <cmath>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIEventListener.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIScrollBar.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UISprite.h"
#include "Platform/UIKit/UIWrapContentBase.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using UIKitTesting::UIKitTestBase;

// A list that reports a fixed number of active items, so that the view's reads can be set directly.
class FixedList : public UIWrapContentBase {
public:
    int ActiveChildCount() const override { return count; }
    int count = 10;
};

constexpr double kFrame = 1.0 / 60;

// A vertical view clipping 300 x 600 (hard edges) with a recycling list of 10 items of 100 on
// its first child, and a vertical scroll bar with a foreground, a background and a touch area.
// The list's object also carries one tall sprite, so that the view's bounds cover the region at
// every place between the list's start (y -550) and end (y -350).
class UIScrollViewWrapContentTest : public UIKitTestBase {
protected:
    void SetUp() override {
        auto* go = Engine::GameObject::Create("View");
        panel = go->AddComponent<UIPanel>();
        panel->SetClipping(UIPanel::Clipping::SoftClip);
        panel->SetClipSoftness({0, 0});
        panel->SetRect(0, 0, 300, 600);
        view = go->AddComponent<UIScrollView>();
        view->movement = UIScrollView::Movement::Vertical;
        auto* listObject = Engine::GameObject::Create("List", go);
        list = listObject->AddComponent<FixedList>();
        auto* filler = listObject->AddComponent<UISprite>();
        filler->SetDimensions(300, 2000);
        // Centred at 450 with a height of 2000, the sprite spans -550 to 1450 in the list. The
        // visible region there is 250 to 850 with the view at -550 and 50 to 650 at -350, so it
        // stays covered.
        filler->transform()->SetLocalPosition({0, 450, 0});

        auto* barObject = Engine::GameObject::Create("VBar");
        bar = barObject->AddComponent<UIScrollBar>();
        collider = barObject->AddComponent<BoxCollider>();
        collider->size = {40, 600, 0};
        foreground = Engine::GameObject::Create("Thumb", barObject)->AddComponent<UISprite>();
        background = Engine::GameObject::Create("Track", barObject)->AddComponent<UISprite>();
        bar->foregroundWidget = foreground;
        bar->backgroundWidget = background;
        view->verticalScrollBar = bar;
    }

    // Turns the list on with its start and end; the view stands at `y`.
    void UseList(double y) {
        view->SetUse_WrapContent(true);
        view->transform()->SetLocalPosition({0, y, 0});
        // The second argument is the position of the end, not its distance from the start. A view
        // at -500 has covered 50 of the 200 between -550 and -350, so its bar reads 0.25.
        view->Set_WrapContent_InitPos({0, kStart, 0}, {0, kEnd});
    }

    static constexpr double kStart = -550;
    static constexpr double kEnd = -350;

    UIPanel* panel = nullptr;
    UIScrollView* view = nullptr;
    FixedList* list = nullptr;
    UIScrollBar* bar = nullptr;
    BoxCollider* collider = nullptr;
    UISprite* foreground = nullptr;
    UISprite* background = nullptr;
};

// With the list in use the view compares item size times active count with the panel's 600. The
// filler is there in each row, so a list row that answers false shows that the bounds were not
// used.
TEST_F(UIScrollViewWrapContentTest, ShouldMoveMeasuresAListByItsItemsAndOtherContentByItsBounds) {
    struct Case {
        bool useList;
        int itemSize;
        int count;
        bool expected;
    };
    const std::vector<Case> cases = {
        {true, 100, 10, true},  // 1000 - 600 > 0
        {true, 100, 6, false},  // exactly fits
        {true, 100, 7, true},   // one item over
        {true, 100, 0, false},  // no active item
        {true, 61, 10, true},   // 610 - 600
        {true, 60, 10, false},  // 600 - 600
        {false, 100, 6, true},  // without the list the filler's 2000 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useList << " " << c.itemSize << " x " << c.count);
        view->SetUse_WrapContent(c.useList);
        list->itemSize = c.itemSize;
        list->count = c.count;
        EXPECT_EQ(view->shouldMoveVertically(), c.expected);
    }
}

// A view scrolls when its rounded overhang is above zero. Softness 0.25 gives 2000 + 0.5 - 2000 =
// 0.5, which must not move the view; rounding halves up would make it 1.
TEST_F(UIScrollViewWrapContentTest, ShouldMoveRoundsTheContentOverhangHalvesToEven) {
    // Without a list, the content is the bounds plus twice the soft edge; 0.5 rounds to 0, 1.5 to 2.
    struct Case {
        double softness;
        double panelHeight;
        bool expected;
    };
    const std::vector<Case> cases = {
        {0.25, 2000, false}, {0.75, 2000, true}, {0, 2000, false}, {0, 1999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.softness << " / " << c.panelHeight);
        panel->SetClipSoftness({c.softness, c.softness});
        panel->SetRect(0, 0, 300, c.panelHeight);
        view->InvalidateBounds();
        EXPECT_EQ(view->shouldMoveVertically(), c.expected);
    }
}

// The view finds its list through its first child and does not keep a failed search, so the next
// call looks again. While the list is not in use the answer is null even though one is there.
TEST_F(UIScrollViewWrapContentTest, TheListIsTheFirstChildsAndIsLookedUpAgainUntilFound) {
    EXPECT_EQ(view->WrapContent(), nullptr);  // not in use
    view->SetUse_WrapContent(true);
    EXPECT_EQ(view->WrapContent(), list);

    // A view whose first child has no list finds none, and finds one added later.
    auto* other = Engine::GameObject::Create("Other");
    other->AddComponent<UIPanel>();
    auto* otherView = other->AddComponent<UIScrollView>();
    otherView->SetUse_WrapContent(true);
    auto* first = Engine::GameObject::Create("First", other);
    EXPECT_EQ(otherView->WrapContent(), nullptr);
    EXPECT_EQ(otherView->WrapContent_InitPos(), Vector3());
    auto* late = first->AddComponent<FixedList>();
    EXPECT_EQ(otherView->WrapContent(), late);
}

// A zero start makes the view record where it is now, here y -120, while the end is stored as
// passed. The second half guards the reverse case: a recorded start that happens to be zero must
// not be taken for an unset one, or the later move to 300 would be returned.
TEST_F(UIScrollViewWrapContentTest, AZeroStartStandsForTheCurrentPositionAndACapturedStartStays) {
    view->SetUse_WrapContent(true);
    view->transform()->SetLocalPosition({0, -120, 0});
    view->Set_WrapContent_InitPos({}, {0, 80});
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(0, -120, 0));
    EXPECT_EQ(view->WrapContent_Diff(), Vector2(0, 80));

    // A start captured at the origin is kept when the view moves on.
    auto* other = Engine::GameObject::Create("Other");
    other->AddComponent<UIPanel>();
    auto* otherView = other->AddComponent<UIScrollView>();
    Engine::GameObject::Create("List", other)->AddComponent<FixedList>();
    otherView->Init_WrapContentSetting();
    EXPECT_TRUE(otherView->Use_WrapContent());
    otherView->transform()->SetLocalPosition({0, 300, 0});
    EXPECT_EQ(otherView->WrapContent_InitPos(), Vector3());
}

// Only one coordinate of the target is taken and the other keeps its old value. Unrestricted
// movement takes x, as does a custom movement of (1, 1), while a custom (0, 1) takes y.
TEST_F(UIScrollViewWrapContentTest, MoveTargetMovesOnlyAlongTheViewsAxis) {
    struct Case {
        UIScrollView::Movement movement;
        Vector2 custom;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {UIScrollView::Movement::Horizontal, {1, 0}, {-200, 10, 0}},
        {UIScrollView::Movement::Vertical, {1, 0}, {5, -300, 0}},
        {UIScrollView::Movement::Unrestricted, {1, 0}, {-200, 10, 0}},
        {UIScrollView::Movement::Custom, {0, 1}, {5, -300, 0}},
        {UIScrollView::Movement::Custom, {1, 1}, {-200, 10, 0}},
    };
    for (const Case& c : cases) {
        view->movement = c.movement;
        view->customMovement = c.custom;
        view->transform()->SetLocalPosition({5, 10, 0});
        view->MoveTarget({-200, -300, 0});
        EXPECT_EQ(view->transform()->localPosition(), c.expected) << static_cast<int>(c.movement);
    }
}

// Both the value and the size of the bar become (y - start) / (end - start), held between 0 and 1.
// For y -300 that is 250 / 200 = 1.25, shown as 1. An empty range gives 0 and must not lead to a
// division by zero.
TEST_F(UIScrollViewWrapContentTest, TheBarShowsWhereTheViewStandsBetweenTheListsStartAndEnd) {
    struct Case {
        double y;
        double start;
        double end;
        float amount;
    };
    const std::vector<Case> cases = {
        {-550, kStart, kEnd, 0},     {-450, kStart, kEnd, 0.5f}, {-350, kStart, kEnd, 1},
        {-500, kStart, kEnd, 0.25f}, {-300, kStart, kEnd, 1},  // past the end: clamped
        {-700, kStart, kEnd, 0},                               // before the start: clamped
        {-400, -400, -400, 0},                                 // start equals end: nowhere to scroll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        view->SetUse_WrapContent(true);
        view->transform()->SetLocalPosition({0, c.y, 0});
        view->Set_WrapContent_InitPos({0, c.start, 0}, {0, c.end});
        // No row expects 0.9, so a bar that the view failed to write can't pass.
        bar->SetValue(0.9f);
        view->UpdateScrollbars(false);
        EXPECT_FLOAT_EQ(bar->value(), c.amount);
        EXPECT_FLOAT_EQ(bar->barSize(), c.amount);
    }
}

// A changed bar does not place the view at once but aims a spring at a point of the list's range:
// 0.5 gives -550 + 0.5 * 200 = -450.
TEST_F(UIScrollViewWrapContentTest, ADraggedBarSpringsTheViewToTheStartTheMiddleOrTheEnd) {
    struct Case {
        float value;
        double target;
    };
    const std::vector<Case> cases = {{0, kStart}, {0.5f, -450}, {1, kEnd}};
    UseList(-500);
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Puts the view back to a quarter of the range, with the clip offset opposite to y so that
        // the visible region stays in place. Each row's value is then a real change from 0.25.
        view->transform()->SetLocalPosition({0, -500, 0});
        panel->SetClipOffset({0, 500});
        view->UpdateScrollbars(false);
        ASSERT_FLOAT_EQ(bar->value(), 0.25f);

        bar->SetValue(c.value);
        auto* spring = view->GetComponent<SpringPanel>();
        ASSERT_NE(spring, nullptr);
        EXPECT_TRUE(spring->enabled());
        EXPECT_EQ(spring->target, Vector3(0, c.target, 0));
        EXPECT_EQ(spring->strength, 8);

        // A step covers 1 - exp(-strength * time) of the remaining distance. From -500 towards
        // -350, one frame at strength 8 covers about 0.125 of 150, or 18.7.
        Step(kFrame);
        EXPECT_NEAR(view->transform()->localPosition().y,
                    -500 + (c.target + 500) * (1 - std::exp(-8 * kFrame)), 1e-6);
        ASSERT_TRUE(RunUntil([&] { return !spring->enabled(); }, 600));
        EXPECT_EQ(view->transform()->localPosition(), Vector3(0, c.target, 0));
        EXPECT_EQ(panel->clipOffset(), Vector2(0, -c.target));
        // The bar follows the view, and its own change does not start another spring.
        EXPECT_NEAR(bar->value(), c.value, 1e-6);
        EXPECT_NEAR(bar->barSize(), c.value, 1e-6);
        RunFrames(5);
        EXPECT_EQ(view->transform()->localPosition(), Vector3(0, c.target, 0));
    }
}

// Without the list a changed bar places the view at once, with no spring.
TEST_F(UIScrollViewWrapContentTest, ABarChangeWithoutTheListSetsTheDragAmountAndNeedsContentThatMoves) {
    Step();
    bar->SetValue(1);
    bar->SetValue(0);  // the top of the 2000 filler
    EXPECT_EQ(view->GetComponent<SpringPanel>(), nullptr);
    // The filler's top is 450 + 1000 = 1450 and the panel's top is 300, so the view has to stand
    // at 300 - 1450 = -1150.
    EXPECT_DOUBLE_EQ(view->transform()->localPosition().y, -1150);

    // Content that fits is not moved by its bar.
    auto* small = Engine::GameObject::Create("Small");
    small->AddComponent<UIPanel>()->SetRect(0, 0, 300, 600);
    auto* smallView = small->AddComponent<UIScrollView>();
    smallView->movement = UIScrollView::Movement::Vertical;
    auto* smallBar = Engine::GameObject::Create("SmallBar")->AddComponent<UIScrollBar>();
    smallView->verticalScrollBar = smallBar;
    Step();
    smallBar->SetValue(0.3f);
    EXPECT_EQ(smallView->transform()->localPosition(), Vector3());
}

// UpdatePosition has no effect while the list is in use. Changing only that flag lets the same
// call move the view.
TEST_F(UIScrollViewWrapContentTest, UpdatePositionLeavesAListDrivenViewWhereItIs) {
    UseList(-500);
    view->UpdatePosition();
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, -500, 0));
    view->SetUse_WrapContent(false);
    view->UpdatePosition();
    EXPECT_NE(view->transform()->localPosition(), Vector3(0, -500, 0));
}

TEST_F(UIScrollViewWrapContentTest, AlphaScalesEachPartByItsMaximumAndReadsBackTheValueWritten) {
    auto* thumbSprite = Engine::GameObject::Create("Knob", bar->gameObject())->AddComponent<UISprite>();
    bar->thumb = thumbSprite->transform();
    auto* knobCollider = thumbSprite->gameObject()->AddComponent<BoxCollider>();
    auto* trackCollider = background->gameObject()->AddComponent<BoxCollider>();
    struct Case {
        float value;
        float fg, bg, thumb;
        float readBack;
    };
    bar->Set_AlphaRate(0, 0.3f, 1);
    const std::vector<Case> cases = {{0.5f, 0, 0.15f, 0.5f, 0.5f},
                                     {1, 0, 0.3f, 1, 1},
                                     {0, 0, 0, 0, 0},
                                     {1.5f, 0, 0.45f, 1, 1.5f},  // stored as written
                                     {-1, 0, 0, 0, 0}};          // reads the foreground
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bar->SetAlpha(c.value);
        EXPECT_FLOAT_EQ(foreground->alpha(), c.fg);
        EXPECT_FLOAT_EQ(background->alpha(), c.bg);
        EXPECT_FLOAT_EQ(thumbSprite->alpha(), c.thumb);
        EXPECT_FLOAT_EQ(bar->alpha(), c.readBack);
        EXPECT_EQ(trackCollider->enabled(), c.bg > 0.001f);
        EXPECT_EQ(knobCollider->enabled(), c.thumb > 0.001f);
    }

    // InitAlpha makes the bar read as shown and leaves its parts alone.
    bar->SetAlpha(0);
    bar->InitAlpha();
    EXPECT_FLOAT_EQ(bar->alpha(), 1);
    EXPECT_FLOAT_EQ(background->alpha(), 0);
}

// Until a value has been stored, alpha() falls back on the foreground's own alpha.
TEST_F(UIScrollViewWrapContentTest, ABarReadsItsPartsUntilAnAlphaIsWritten) {
    foreground->SetAlpha(0.4f);
    EXPECT_FLOAT_EQ(bar->alpha(), 0.4f);
}

TEST_F(UIScrollViewWrapContentTest, ANegativeAlphaWriteReadsAsNeverWritten) {
    bar->SetAlpha(-0.5f);
    EXPECT_FLOAT_EQ(foreground->alpha(), 0);
    foreground->SetAlpha(0.4f);
    EXPECT_FLOAT_EQ(bar->alpha(), 0.4f);  // the foreground's, not the value written

    // A bar without parts falls back to 1; a write above 1 reads back as written.
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<UIProgressBar>();
    struct Case {
        float written;
        float readBack;
    };
    for (const Case& c : std::vector<Case>{{-0.5f, 1}, {1.5f, 1.5f}, {0.25f, 0.25f}, {-2, 1}}) {
        SCOPED_TRACE(c.written);
        bare->SetAlpha(c.written);
        EXPECT_FLOAT_EQ(bare->alpha(), c.readBack);
    }
}

// The same item length is held against the panel's width for the horizontal bar and its height for
// the vertical one, so one list can need one bar and not the other.
TEST_F(UIScrollViewWrapContentTest, ViewScrollBarAlphaShowsOnlyTheBarsOfAxesThatNeedScrolling) {
    auto* horizontal = Engine::GameObject::Create("HBar")->AddComponent<UIScrollBar>();
    horizontal->foregroundWidget =
        Engine::GameObject::Create("HThumb", horizontal->gameObject())->AddComponent<UISprite>();
    view->horizontalScrollBar = horizontal;
    view->SetUse_WrapContent(true);
    list->count = 5;
    horizontal->SetAlpha(0);
    bar->SetAlpha(0);

    view->ViewScrollBarAlpha();

    EXPECT_FLOAT_EQ(horizontal->alpha(), 1);  // 500 of items in 300 wide
    EXPECT_FLOAT_EQ(bar->alpha(), 0);         // 500 of items in 600 high
    EXPECT_FLOAT_EQ(background->alpha(), 0);
}

// Alpha rises at 8 per second and falls at 2, clamped to 0 and 1. A bar that has just moved the
// view, a held bar and a dragged view each make it rise; otherwise it falls.
TEST_F(UIScrollViewWrapContentTest, BarsFadeInAfterTheyMovedTheViewAndOutAtTheirOwnSpeed) {
    UseList(-500);
    Step();
    EXPECT_FLOAT_EQ(bar->alpha(), 0);  // wired hidden

    // The bar is dragged once: the next idle frame still fades it in, then it fades out.
    bar->SetValue(1);
    Step(kFrame);
    EXPECT_NEAR(bar->alpha(), 8 * kFrame, 1e-6);
    EXPECT_NEAR(foreground->alpha(), 8 * kFrame, 1e-6);
    Step(kFrame);
    EXPECT_NEAR(bar->alpha(), 6 * kFrame, 1e-6);
    Step(kFrame);
    EXPECT_NEAR(bar->alpha(), 4 * kFrame, 1e-6);
    RunFrames(10);
    EXPECT_FLOAT_EQ(bar->alpha(), 0);

    // A bar held down rises at 8 per second and stays shown while the view is idle.
    auto* listener = bar->GetComponent<UIEventListener>();
    ASSERT_NE(listener, nullptr);
    listener->OnPress(true);
    std::vector<double> rising;
    // Seven frames give 56/60, about 0.933; the eighth would give 64/60 and is clamped to 1.
    for (int i = 0; i < 9; ++i) {
        Step(kFrame);
        rising.push_back(bar->alpha());
    }
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(rising[i], (i + 1) * 8 * kFrame, 1e-6) << i;
    EXPECT_FLOAT_EQ(rising[7], 1);
    RunFrames(30);
    EXPECT_FLOAT_EQ(bar->alpha(), 1);
    listener->OnPress(false);
    Step(kFrame);
    EXPECT_NEAR(bar->alpha(), 1 - 2 * kFrame, 1e-6);

    // A drag shows the bar while it lasts.
    RunFor(1);
    EXPECT_FLOAT_EQ(bar->alpha(), 0);
    // The touch id is shared state of UICamera: a finger is set for the press, and the no-touch
    // value is put back at the end so that it doesn't leak into later work.
    UICamera::currentTouchID() = 0;
    view->Press(true);
    Step(kFrame);
    Step(kFrame);
    EXPECT_NEAR(bar->alpha(), 16 * kFrame, 1e-6);
    view->Press(false);
    UICamera::currentTouchID() = UICamera::kNoTouch;
}

// Six items of 100 fill the 600 exactly, so a hold alone must not raise the bar's alpha.
TEST_F(UIScrollViewWrapContentTest, AHeldBarOfContentThatFitsDoesNotShow) {
    list->count = 6;
    UseList(-500);
    Step();
    bar->GetComponent<UIEventListener>()->OnPress(true);
    RunFrames(5);
    EXPECT_FLOAT_EQ(bar->alpha(), 0);
}

// With Always the bar takes no part in the fade: it is at 1 after the first frame and idle frames
// do not lower it.
TEST_F(UIScrollViewWrapContentTest, AlwaysShownBarsStayAtFullAlpha) {
    view->showScrollBars = UIScrollView::ShowCondition::Always;
    Step();
    EXPECT_FLOAT_EQ(bar->alpha(), 1);
    RunFrames(30);
    EXPECT_FLOAT_EQ(bar->alpha(), 1);
}

// Enabling must not stack handlers: with three extra ones, a single bar change would be handled
// four times.
TEST_F(UIScrollViewWrapContentTest, EnablingTheViewAgainAddsNoSecondHandler) {
    Step();
    for (int i = 0; i < 3; ++i) {
        view->SetEnabled(false);
        view->SetEnabled(true);
    }
    auto* listener = bar->GetComponent<UIEventListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->onPress.size(), 1u);
    EXPECT_EQ(bar->onChange.size(), 1u);
}

TEST_F(UIScrollViewWrapContentTest, ResizeSlideColliderScalesThePresentWidthAtEachCall) {
    struct Case {
        double width;
        int screenWidth;
        double first;   // after one call
        double second;  // after two: scaled again from the first result
    };
    const std::vector<Case> cases = {
        {40, 1080, 73.2, 133.956},  // 40 * 1.83, then 73.2 * 1.83
        {360, 1080, 658.8, 658.8},  // exactly a third, then wider than a third
        {361, 1080, 361, 361},      // wider than a third: left alone
        {40, 90, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Engine::ApplicationSettings settings = Engine::Application::settings();
        settings.screenWidth = c.screenWidth;
        Engine::Application::Configure(settings);
        auto* go = Engine::GameObject::Create("Other");
        go->AddComponent<UIPanel>();
        auto* other = go->AddComponent<UIScrollView>();
        auto* otherBar = Engine::GameObject::Create("Bar")->AddComponent<UIScrollBar>();
        auto* otherCollider = otherBar->gameObject()->AddComponent<BoxCollider>();
        otherCollider->size = {c.width, 500, 2};
        other->verticalScrollBar = otherBar;

        other->ResizeSlideCollider(1.83f);
        EXPECT_NEAR(otherCollider->size.x, c.first, 1e-4);
        other->ResizeSlideCollider(1.83f);
        EXPECT_NEAR(otherCollider->size.x, c.second, 1e-4);
        EXPECT_EQ(otherCollider->size.y, 500);
        EXPECT_EQ(otherCollider->size.z, 2);
    }
}

// Only a vertical bar's collider is resized; a horizontal bar is not used in its place.
TEST_F(UIScrollViewWrapContentTest, ResizeSlideColliderLeavesAViewWithoutAVerticalBarAlone) {
    view->verticalScrollBar = nullptr;
    view->horizontalScrollBar = bar;
    view->ResizeSlideCollider(1.83f);
    EXPECT_EQ(collider->size, Vector3(40, 600, 0));
}

}  // namespace
