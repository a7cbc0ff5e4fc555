/*
 * Tests scrolling by hand, by spring and by momentum. Scrolling moves the view's transform and
 * shifts the panel's clip offset by the opposite amount, so the content moves while the visible
 * region stays where it is. The tests check this by comparing the top of the region with the top
 * of the content in world space. Motion over time needs frames, so those tests step the engine
 * until a callback or a state shows the end.
 */
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UISprite.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using UIKitTesting::UIKitTestBase;

// A vertical view clipping 300 x 600 around its origin, with 200 x 1000 of content whose top-left
// corner sits at (-150, 0).
class UIScrollViewTest : public UIKitTestBase {
protected:
    void SetUp() override {
        auto* go = Engine::GameObject::Create("View");
        panel = go->AddComponent<UIPanel>();
        panel->SetClipping(UIPanel::Clipping::SoftClip);
        panel->SetClipSoftness({0, 0});
        // Centred on the origin, the region reaches from -300 to 300 in height, so its top starts
        // 300 above the content's top at 0.
        panel->SetRect(0, 0, 300, 600);
        view = go->AddComponent<UIScrollView>();
        view->movement = UIScrollView::Movement::Vertical;
        content = Engine::GameObject::Create("Content", go)->AddComponent<UISprite>();
        content->SetRawPivot(UIWidget::Pivot::TopLeft);
        content->SetDimensions(200, 1000);
        content->transform()->SetLocalPosition({-150, 0, 0});
        // Records every report, so tests can check both that one came and that no needless one
        // did.
        panel->onClipMove = [this](UIPanel* moved) { clipMoves.push_back(moved); };
    }

    // The clip region's top edge in world space, which must not move when the view scrolls.
    double RegionTop() const { return panel->worldCorners()[1].y; }
    double ContentTop() const { return content->worldCorners()[1].y; }

    UIPanel* panel = nullptr;
    UIScrollView* view = nullptr;
    UISprite* content = nullptr;
    std::vector<UIPanel*> clipMoves;
};

TEST_F(UIScrollViewTest, MoveRelativeMovesTheContentUnderAStillRegionAndReportsEachOffsetChange) {
    const double top = RegionTop();

    view->MoveRelative({0, 50, 0});

    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, 50, 0));
    // The offset cancels the movement: the region's top stays at 300 + 50 - 50 = 300.
    EXPECT_EQ(panel->clipOffset(), Vector2(0, -50));
    EXPECT_DOUBLE_EQ(RegionTop(), top);
    EXPECT_DOUBLE_EQ(ContentTop(), 50);
    EXPECT_EQ(clipMoves, (std::vector<UIPanel*>{panel}));

    view->MoveRelative({0, 0, 0});
    // A move by nothing changes no offset, so the count stays at the one report from before.
    EXPECT_EQ(clipMoves.size(), 1u);
}

TEST_F(UIScrollViewTest, ResetPositionShowsTheContentFromItsTopLeft) {
    view->ResetPosition();

    EXPECT_DOUBLE_EQ(ContentTop(), RegionTop());
    // The content's top lies at 0 and the region's at 300, so the view has to rise by 300 and the
    // offset drops by the same amount.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, 300, 0));
    EXPECT_EQ(panel->clipOffset(), Vector2(0, -300));
    EXPECT_FALSE(clipMoves.empty());
}

TEST_F(UIScrollViewTest, SpringEndsExactlyOnTheTargetAndFinishesOnce) {
    int finished = 0;
    SpringPanel* spring = SpringPanel::Begin(view->gameObject(), {0, 120, 0}, 8);
    spring->onFinished = [&] {
        ++finished;
        // The running spring is published only for the length of the callback; after the run it is
        // null again.
        EXPECT_EQ(SpringPanel::current(), spring);
    };

    Step(1.0 / 60);
    // The spring covers a share of the remaining way that depends on the time passed: with
    // strength 8 and 1/60 s it is about 0.125, so some 15 of the 120.
    EXPECT_NEAR(view->transform()->localPosition().y, 120 * (1 - std::exp(-8.0 / 60)), 1e-9);
    ASSERT_TRUE(RunUntil([&] { return !spring->enabled(); }, 600));

    // The comparison is exact, as the spring must land on its target and not merely come close to
    // it.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, 120, 0));
    EXPECT_EQ(panel->clipOffset(), Vector2(0, -120));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(SpringPanel::current(), nullptr);
    // Further frames show that a finished spring neither reports again nor moves the view.
    RunFrames(10);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, 120, 0));
}

TEST_F(UIScrollViewTest, ADragHoldsTheViewThenMomentumCarriesItAndStopsOnce) {
    int stopped = 0;
    view->onStoppedMoving = [&] { ++stopped; };
    view->ResetPosition();
    Step();

    // The touch has to be set before Press, because the view takes the id of its drag from it.
    UICamera::currentTouchID() = 0;
    view->Press(true);
    EXPECT_EQ(view->dragID(), 0);
    view->Drag({5, 40});
    EXPECT_TRUE(view->isDragging());
    // The reset left the view at 300 and the drag adds 40. The 5 sideways is dropped.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, 340, 0));  // vertical only
    view->Press(false);
    UICamera::currentTouchID() = UICamera::kNoTouch;
    EXPECT_EQ(view->dragID(), UIScrollView::kNoDrag);
    EXPECT_GT(view->currentMomentum().magnitude(), 0.01);

    Step();
    // No finger holds the view any more, so movement past 340 comes from the momentum alone.
    EXPECT_GT(view->transform()->localPosition().y, 340);
    ASSERT_TRUE(RunUntil([&] { return stopped > 0; }, 1200));
    RunFrames(10);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(view->currentMomentum(), Vector3());
    // The view came to rest further up inside its content, so nothing pulled it back to the start.
    EXPECT_GT(ContentTop(), RegionTop());
}

TEST_F(UIScrollViewTest, ReleasingContentPulledPastItsEdgeSpringsItBack) {
    int stopped = 0;
    view->onStoppedMoving = [&] { ++stopped; };
    view->ResetPosition();
    Step();

    view->Press(true);
    view->Drag({0, -40});  // the content's top now lies 40 below the region's top
    view->Press(false);

    // Past the edge the release leaves no momentum, which would otherwise work against the spring
    // that brings the content back.
    EXPECT_EQ(view->currentMomentum(), Vector3());
    auto* spring = view->GetComponent<SpringPanel>();
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(spring->enabled());
    ASSERT_TRUE(RunUntil([&] { return stopped > 0; }, 1200));
    EXPECT_FALSE(spring->enabled());
    // Stopping is reported once the spring is done, and by then the content's top is level with
    // the region's again.
    EXPECT_NEAR(ContentTop(), RegionTop(), 1e-9);
}

}  // namespace
