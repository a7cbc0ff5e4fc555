/*
 * Tests how a label in the FlowText mode handles its text when no marquee is installed. The text
 * is clamped to the label's size, unchanged text causes no work, and a second label on the same
 * object hands its text to the first one. The labels share one font and a fixed size of 200 x 30,
 * so the expected strings and collider sizes follow from those numbers.
 */
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/UILabel.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using UIKitTesting::UIKitTestBase;

// The kit's part of the flow mode, with no marquee installed: at size 20 each character of these
// texts prints 10 wide.
class UILabelFlowTextTest : public UIKitTestBase {
protected:
    UILabel* MakeLabel(GameObject* object) {
        auto* label = object->AddComponent<UILabel>();
        label->SetTrueTypeFont(font);
        label->SetFontSize(20);
        label->SetRawPivot(UIWidget::Pivot::Left);
        label->SetDimensions(200, 30);
        label->SetOverflowMethod(UILabel::Overflow::FlowText);
        return label;
    }

    // A narrow character advances 0.5 of the font size, so 20 * 0.5 gives the 10 used in the
    // tests.
    std::shared_ptr<Font> font = std::make_shared<Font>("Body", 0.5);
};

TEST_F(UILabelFlowTextTest, FlowTextIsTheFifthOverflowMode) {
    // Pins the number itself: counting starts at 0, so the fifth mode is 4.
    EXPECT_EQ(static_cast<int>(UILabel::Overflow::FlowText), 4);
}

TEST_F(UILabelFlowTextTest, WithoutAMarqueeALongTextPrintsClampedAtTheLabelsSize) {
    GameObject* window = GameObject::Create("Window");
    UILabel* label = MakeLabel(GameObject::Create("Label", window));

    label->SetText(std::string(50, 'a'));
    RunFrames(3);

    EXPECT_EQ(label->width(), 200);
    EXPECT_EQ(label->height(), 30);
    // 200 / 10 leaves room for 20 of the 50 characters, and at 20 per line a height of 30 holds no
    // second line.
    EXPECT_EQ(label->processedText(), std::string(20, 'a'));
    // The label keeps its parent and gains no sibling, so the mode has put no extra object into
    // the hierarchy.
    EXPECT_EQ(label->transform()->parent(), window->transform());
    EXPECT_EQ(window->transform()->childCount(), 1);
}

TEST_F(UILabelFlowTextTest, SameTextAndEmptyOnEmptyChangeNothing) {
    GameObject* object = GameObject::Create("Label");
    UILabel* label = MakeLabel(object);
    auto* collider = object->AddComponent<BoxCollider>();
    label->autoResizeBoxCollider = true;
    // A size the label would not choose serves as a mark: any resize would overwrite it with 200 x
    // 30.
    collider->size = {7, 7, 0};
    // Setting the label up counts as a change, so the flag is cleared before the first check.
    label->ClearChanged();

    label->SetText("");
    EXPECT_FALSE(label->hasChanged());
    EXPECT_EQ(collider->size, Vector3(7, 7, 0));

    label->SetText("go");
    EXPECT_TRUE(label->hasChanged());
    EXPECT_EQ(collider->size, Vector3(200, 30, 0));
    label->ClearChanged();
    collider->size = {7, 7, 0};

    label->SetText("go");
    EXPECT_FALSE(label->hasChanged());
    EXPECT_EQ(collider->size, Vector3(7, 7, 0));

    // Going from "go" to empty is a real change, unlike empty on empty above, so the collider is
    // sized again.
    label->SetText("");
    EXPECT_TRUE(label->hasChanged());
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(collider->size, Vector3(200, 30, 0));
}

TEST_F(UILabelFlowTextTest, SecondLabelOfAnObjectPassesItsTextToTheFirst) {
    GameObject* object = GameObject::Create("Label");
    UILabel* first = MakeLabel(object);
    UILabel* second = MakeLabel(object);

    second->SetText("hello");
    EXPECT_EQ(first->text(), "hello");
    // Empty text is passed on as well, otherwise the first label would keep showing "hello".
    second->SetText("");
    EXPECT_EQ(first->text(), "");

    // Outside the flow mode each label keeps its own text.
    second->SetOverflowMethod(UILabel::Overflow::ClampContent);
    second->SetText("other");
    EXPECT_EQ(first->text(), "");
}

TEST_F(UILabelFlowTextTest, SetTextAloneWritesOnlyThisLabel) {
    GameObject* object = GameObject::Create("Label");
    UILabel* first = MakeLabel(object);
    UILabel* second = MakeLabel(object);

    // Both labels are in the flow mode here, where SetText would have passed the text on;
    // SetTextAlone skips that step.
    second->SetTextAlone("solo");

    EXPECT_EQ(second->text(), "solo");
    EXPECT_EQ(first->text(), "");
}

}  // namespace
