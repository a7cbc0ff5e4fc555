/*
 * Tests the marquee that LabelFlow builds when a label's text is too wide for it. Setting the text
 * makes a clipping panel in the label's place, with a copy of the label as leader and the label
 * itself hung below that copy, so moving the leader moves both. When the leader has moved out by
 * its width plus a gap of 40, the two change roles and the scroll goes on. The tests step the
 * engine by fixed times and compare positions with the speed of 30 units per second. They also
 * cover new text, width changes, copied windows and destroyed parts.
 */
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/Rigidbody.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPanel.h"
#include "ThirdParty/UIKitExtensions/LabelFlow.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;

// Labels in a font whose characters advance half the font size: at size 20 each character of
// these texts is 10 wide, so a text of n characters prints 10 * n wide and 20 high.
class LabelFlowTest : public TestSupport::EngineTestBase {
protected:
    // Must run before any label gets its text, since the tests never build a marquee themselves
    // and rely on SetText to do it.
    LabelFlowTest() { LabelFlow::Install(); }

    // Gives a label without text, 200 wide and 30 high, at (30, 40) under a new window. The
    // numbers in the tests rest on these values. Each call replaces the window pointer, so a test
    // that makes several labels has to destroy the old window first.
    UILabel* MakeLabel(UIWidget::Pivot pivot, UILabel::Overflow overflow = UILabel::Overflow::FlowText) {
        window = GameObject::Create("Window");
        GameObject* object = GameObject::Create("Label", window);
        object->transform()->SetLocalPosition(Vector3(30, 40, 0));
        auto* label = object->AddComponent<UILabel>();
        label->SetTrueTypeFont(font);
        label->SetFontSize(20);
        label->SetRawPivot(pivot);
        label->SetDimensions(200, 30);
        label->SetOverflowMethod(overflow);
        return label;
    }

    static std::string Chars(int count, char c = 'a') { return std::string(static_cast<size_t>(count), c); }

    // Searches the whole scene and matches only the start of the name, so the panels of copied
    // windows are found too.
    static std::vector<GameObject*> Panels() {
        std::vector<GameObject*> found;
        for (GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
            if (object->name().rfind("FlowTextPanel", 0) == 0) found.push_back(object);
        }
        return found;
    }

    // Gives null unless there is exactly one panel. A test that copies the window must therefore
    // fetch its marquee before the copy is made.
    static LabelFlow* Marquee() {
        const auto panels = Panels();
        return panels.size() == 1 ? panels[0]->GetComponent<LabelFlow>() : nullptr;
    }

    // The reference is weak and the copy may have been destroyed, in which case the result is
    // null.
    static UILabel* LabelOf(const Engine::WeakRef<Transform>& copy) {
        return copy.get() != nullptr ? copy->gameObject()->GetComponent<UILabel>() : nullptr;
    }

    std::shared_ptr<Font> font = std::make_shared<Font>("Body", 0.5);
    GameObject* window = nullptr;
};

TEST_F(LabelFlowTest, MarqueeIsBuiltOnlyWhenTheTextIsWiderThanAFlowLabelWithLeftOrCenterPivot) {
    using Pivot = UIWidget::Pivot;
    using Overflow = UILabel::Overflow;
    struct Case {
        const char* name;
        int chars;
        Pivot pivot;
        Overflow overflow;
        bool marquee;
    };
    // The text must be strictly wider than the label: 20 characters print 200 and fit, 21 print
    // 210 and scroll. The pivot has to be exactly Left or Center, so TopLeft does not count as
    // left.
    const Case cases[] = {
        {"prints 150 in 200", 15, Pivot::Left, Overflow::FlowText, false},
        {"prints exactly 200", 20, Pivot::Left, Overflow::FlowText, false},
        {"prints 210", 21, Pivot::Left, Overflow::FlowText, true},
        {"prints 500, centred", 50, Pivot::Center, Overflow::FlowText, true},
        {"prints 500, top left", 50, Pivot::TopLeft, Overflow::FlowText, false},
        {"prints 500, right", 50, Pivot::Right, Overflow::FlowText, false},
        {"prints 500, clamped mode", 50, Pivot::Left, Overflow::ClampContent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UILabel* label = MakeLabel(c.pivot, c.overflow);

        label->SetText(Chars(c.chars));

        ASSERT_EQ(Panels().size(), c.marquee ? 1u : 0u);
        if (c.marquee) {
            // The clipping is the panel's job now, so the label itself grows to the full width of
            // its text.
            EXPECT_EQ(label->width(), c.chars * 10);
            // The panel is two levels up because the leading copy sits between it and the label.
            EXPECT_EQ(label->transform()->parent()->parent(), Panels()[0]->transform());
        } else {
            EXPECT_EQ(label->width(), 200);
            EXPECT_EQ(label->height(), 30);
            EXPECT_EQ(label->transform()->parent(), window->transform());
            // A label that does not scroll prints what fits its width.
            EXPECT_EQ(label->processedText(), Chars(std::min(c.chars, 20)));
        }
        // Each case counts panels in the whole scene, so leftovers would spoil the next one. The
        // panel normally goes with its window, and the loop removes any that lies elsewhere.
        Engine::Object::Destroy(window);
        for (GameObject* panel : Panels()) Engine::Object::Destroy(panel);
        Step();
    }
}

TEST_F(LabelFlowTest, MarqueeTakesTheLabelsPlaceWithTheCopyLeadingAndTheLabelTrailingInsideIt) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);

    label->SetText(Chars(50));

    ASSERT_EQ(Panels().size(), 1u);
    GameObject* panelObject = Panels()[0];
    EXPECT_EQ(panelObject->transform()->parent(), window->transform());
    // The panel takes over the label's old place, so the text starts where the label stood.
    EXPECT_EQ(panelObject->transform()->localPosition(), Vector3(30, 40, 0));
    EXPECT_EQ(panelObject->layer, 5);
    ASSERT_NE(panelObject->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(panelObject->GetComponent<Rigidbody>()->isKinematic);

    auto* clip = panelObject->GetComponent<UIPanel>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clipping(), UIPanel::Clipping::SoftClip);
    EXPECT_EQ(clip->clipSoftness(), Engine::Vector2(0, 0));
    EXPECT_EQ(clip->baseClipRegion(), Vector4(0, 0, 200, 36));
    // Half of the label's width of 200. With the panel's origin at the left edge, the visible part
    // runs from x 0 to 200.
    EXPECT_EQ(clip->clipOffset(), Engine::Vector2(100, 0));
    EXPECT_EQ(clip->depth(), 9);

    ASSERT_EQ(panelObject->transform()->childCount(), 1);
    Transform* copy = panelObject->transform()->GetChild(0);
    EXPECT_EQ(copy->gameObject()->name(), "Label(Clone)");
    EXPECT_EQ(copy->localPosition(), Vector3(0, 0, 0));
    ASSERT_EQ(copy->childCount(), 1);
    EXPECT_EQ(copy->GetChild(0), label->transform());
    // The text is 500 wide and the gap is 40, so the trailing label starts 540 to the right of the
    // leader.
    EXPECT_EQ(label->transform()->localPosition(), Vector3(540, 0, 0));
    EXPECT_EQ(copy->gameObject()->GetComponent<UILabel>()->width(), 500);
    EXPECT_EQ(copy->gameObject()->GetComponent<UILabel>()->text(), Chars(50));

    LabelFlow* marquee = Marquee();
    ASSERT_NE(marquee, nullptr);
    ASSERT_EQ(marquee->Text.size(), 2u);
    // The first entry is the one that leads and the second the one that follows. The swap
    // exchanges them, so code must not take the first to be the clone for good.
    EXPECT_EQ(marquee->Text[0].get(), copy);
    EXPECT_EQ(marquee->Text[1].get(), label->transform());
    EXPECT_EQ(marquee->fWidth, 500);
}

TEST_F(LabelFlowTest, CentredLabelTurnsLeftInPlaceBeforeThePanelTakesItsPosition) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Center);

    label->SetText(Chars(50));

    ASSERT_EQ(Panels().size(), 1u);
    EXPECT_EQ(label->pivot(), UIWidget::Pivot::Left);
    // The centre at x 30 of a label 200 wide puts its left edge at -70.
    EXPECT_EQ(Panels()[0]->transform()->localPosition(), Vector3(-70, 40, 0));
}

TEST_F(LabelFlowTest, OnePanelStaysThroughFramesAndFurtherTexts) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    RunFrames(5);

    label->SetText(Chars(60, 'b'));
    RunFrames(5);
    // Five characters are 50 wide and would fit in 200, yet the marquee is not taken down once it
    // has been built.
    label->SetText(Chars(5, 'c'));
    RunFrames(5);

    EXPECT_EQ(Panels().size(), 1u);
    int labels = 0;
    for (GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
        if (object->GetComponent<UILabel>() != nullptr) ++labels;
    }
    // The label and its one clone. More would mean that the clone had built a marquee of its own
    // or that a new text had cloned again.
    EXPECT_EQ(labels, 2);
}

TEST_F(LabelFlowTest, LeaderScrollsLeftAndTheCopiesSwapOnceItHasMovedItsWidthAndTheGapOut) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    LabelFlow* marquee = Marquee();
    ASSERT_NE(marquee, nullptr);
    Transform* copy = marquee->Text[0].get();
    Transform* panel = copy->parent();

    // 30 units per second at 0.25 s a frame: 7.5 a frame, so 72 frames bring the leader to -540.
    RunFrames(72, 0.25);
    // At exactly -540 the swap has not happened yet; it waits for the next frame.
    EXPECT_EQ(copy->localPosition(), Vector3(-540, 0, 0));
    EXPECT_EQ(label->transform()->parent(), copy);
    EXPECT_EQ(label->transform()->localPosition(), Vector3(540, 0, 0));

    // This frame swaps first and moves afterwards. The label stood at -540 + 540 = 0 in the panel,
    // so it takes the lead from 0 without a jump and ends at -7.5.
    Step(0.25);
    EXPECT_EQ(marquee->Text[0].get(), label->transform());
    EXPECT_EQ(marquee->Text[1].get(), copy);
    EXPECT_EQ(label->transform()->parent(), panel);
    EXPECT_EQ(label->transform()->localPosition(), Vector3(-7.5, 0, 0));
    EXPECT_EQ(copy->parent(), label->transform());
    EXPECT_EQ(copy->localPosition(), Vector3(540, 0, 0));

    // The second swap gives the lead back to the copy.
    RunFrames(72, 0.25);
    // The label already stood at -7.5 after the first swap, so 71 frames bring it to -540 and the
    // 72nd swaps and moves.
    EXPECT_EQ(marquee->Text[0].get(), copy);
    EXPECT_EQ(copy->parent(), panel);
    EXPECT_EQ(copy->localPosition(), Vector3(-7.5, 0, 0));
    EXPECT_EQ(label->transform()->parent(), copy);
}

TEST_F(LabelFlowTest, NothingMovesInTheFirstHundredthOfASecond) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    Transform* copy = Marquee()->Text[0].get();

    Step(0.005);
    EXPECT_EQ(copy->localPosition(), Vector3(0, 0, 0));
    Step(0.005);
    EXPECT_FLOAT_EQ(static_cast<float>(copy->localPosition().x), -0.15f);
}

TEST_F(LabelFlowTest, DisablingAndEnablingThePanelPutsTheCopiesBackAtRest) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    LabelFlow* marquee = Marquee();
    Transform* copy = marquee->Text[0].get();
    // Ten frames of 7.5 bring the leader to -75, so that a reset can be told from a marquee that
    // simply runs on to -82.5.
    RunFrames(10, 0.25);
    EXPECT_EQ(copy->localPosition(), Vector3(-75, 0, 0));

    GameObject* panel = Panels()[0];
    panel->SetActive(false);
    panel->SetActive(true);
    Step(0.25);

    // Back at rest, then one frame's move.
    EXPECT_EQ(copy->localPosition(), Vector3(-7.5, 0, 0));
    EXPECT_EQ(label->transform()->localPosition(), Vector3(540, 0, 0));
}

TEST_F(LabelFlowTest, NewTextReachesBothCopiesAndRestartsTheMarquee) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    LabelFlow* marquee = Marquee();
    Transform* copy = marquee->Text[0].get();
    UILabel* copyLabel = copy->gameObject()->GetComponent<UILabel>();
    RunFrames(10, 0.25);

    // No frame passes between this call and the checks, so the new text, the widths and the rest
    // positions must all be in place when SetText returns. The follower goes to 300 + 40 = 340.
    label->SetText(Chars(30, 'b'));

    EXPECT_EQ(copyLabel->text(), Chars(30, 'b'));
    EXPECT_EQ(copyLabel->width(), 300);
    EXPECT_EQ(label->width(), 300);
    EXPECT_EQ(copy->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(label->transform()->localPosition(), Vector3(340, 0, 0));

    // Through the swaps both copies keep showing the one text, whichever leads.
    for (int frame = 0; frame < 200; ++frame) {
        // The leader has 340 to go at 7.5 a frame, about 46 frames, so 200 frames take in several
        // swaps.
        Step(0.25);
        ASSERT_EQ(LabelOf(marquee->Text[0])->text(), Chars(30, 'b'));
        ASSERT_EQ(LabelOf(marquee->Text[1])->text(), Chars(30, 'b'));
    }

    // A text set on the copy reaches the label as well.
    copyLabel->SetText(Chars(40, 'c'));
    EXPECT_EQ(label->text(), Chars(40, 'c'));
    EXPECT_EQ(label->width(), 400);
    EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(LabelFlowTest, EmptyTextReachesBothCopies) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    UILabel* copyLabel = LabelOf(Marquee()->Text[0]);

    label->SetText("");

    EXPECT_EQ(copyLabel->text(), "");
    // A label without text keeps a width of 2, not 0, and the follower's place is worked out from
    // that: 2 + 40 = 42.
    EXPECT_EQ(label->width(), 2);
    EXPECT_EQ(label->transform()->localPosition(), Vector3(42, 0, 0));
}

// Unlike SetText on either label, ChangeText does not carry the text across to the other one.
TEST_F(LabelFlowTest, ChangeTextWritesOnlyTheCloneAndMakesBothPixelPerfect) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    LabelFlow* marquee = Marquee();
    UILabel* copyLabel = LabelOf(marquee->Text[0]);
    // Puts the label off its natural width, so that the 500 seen at the end can come only from
    // ChangeText fitting it to its text again.
    label->SetWidth(300);

    marquee->ChangeText("x");

    EXPECT_EQ(copyLabel->text(), "x");
    EXPECT_EQ(copyLabel->width(), 10);
    EXPECT_EQ(label->text(), Chars(50));
    EXPECT_EQ(label->width(), 500);
}

TEST_F(LabelFlowTest, WidthChangeOfTheLeaderRestartsTheMarquee) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    LabelFlow* marquee = Marquee();
    Transform* copy = marquee->Text[0].get();
    RunFrames(4, 0.25);
    LabelOf(marquee->Text[0])->SetWidth(100);

    // The marquee compares the leader's width with the stored one during the frame. It finds 100
    // in place of 500, goes back to rest and then moves once, which gives -7.5 and not -37.5. The
    // follower moves to 100 + 40.
    Step(0.25);

    EXPECT_EQ(marquee->fWidth, 100);
    EXPECT_EQ(copy->localPosition(), Vector3(-7.5, 0, 0));
    EXPECT_EQ(label->transform()->localPosition(), Vector3(140, 0, 0));
}

TEST_F(LabelFlowTest, CopiedWindowScrollsItsOwnCopies) {
    UILabel* label = MakeLabel(UIWidget::Pivot::Left);
    label->SetText(Chars(50));
    Transform* copy = Marquee()->Text[0].get();
    RunFrames(4, 0.25);

    // The copy is made in the middle of a scroll, at -30, and goes on from there. Its marquee must
    // refer to its own labels: if it still held the original ones, they would be moved twice a
    // frame and reach -90.
    GameObject* twinWindow = GameObject::Instantiate(window);
    RunFrames(4, 0.25);

    // The original moves at its own speed only; the copied window's marquee moves its own copies.
    EXPECT_EQ(copy->localPosition(), Vector3(-60, 0, 0));
    Transform* twinPanel = twinWindow->transform()->Find("FlowTextPanel");
    ASSERT_NE(twinPanel, nullptr);
    auto* twinMarquee = twinPanel->gameObject()->GetComponent<LabelFlow>();
    ASSERT_EQ(twinMarquee->copies().size(), 2u);
    EXPECT_EQ(twinMarquee->Text[0]->parent(), twinPanel);
    // The order of leader and follower must survive the copying as well, with the follower again
    // hung below the leader.
    EXPECT_EQ(twinMarquee->Text[1]->parent(), twinMarquee->Text[0].get());
    EXPECT_EQ(twinMarquee->Text[0]->localPosition(), Vector3(-60, 0, 0));
}

TEST_F(LabelFlowTest, MarqueeWithoutCopiesAndLabelWithoutParentsDoNothing) {
    auto* marquee = GameObject::Create("Marquee")->AddComponent<LabelFlow>();
    marquee->ResetPosition();
    marquee->ChangeText("x");
    RunFrames(3);
    EXPECT_TRUE(marquee->Text.empty());

    // In a marquee a label has the panel one or two levels above it. Here it has first no parent
    // at all and then a single plain one, and neither may move it or fail.
    auto* label = GameObject::Create("Loose")->AddComponent<UILabel>();
    label->ResetPosition();
    GameObject* parent = GameObject::Create("Parent");
    label->transform()->SetParent(parent->transform());
    label->ResetPosition();
    EXPECT_EQ(label->transform()->localPosition(), Vector3(0, 0, 0));

    // A copy destroyed under a running marquee leaves it idle.
    UILabel* flowing = MakeLabel(UIWidget::Pivot::Left);
    flowing->SetText(Chars(50));
    LabelFlow* built = Marquee();
    ASSERT_NE(built, nullptr);
    // This label is the follower, so the leading copy stays alive and is the one still counted at
    // the end.
    Engine::Object::Destroy(flowing->gameObject());
    RunFrames(3);
    EXPECT_EQ(built->copies().size(), 1u);
}

}  // namespace
