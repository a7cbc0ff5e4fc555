/*
 * Tests how a label measures and lays out its text, and what follows from that: its size, its box
 * collider, the link under a point, and the state of a copy. The font has simple widths, so every
 * expected number can be worked out by counting characters at size 20. MakeLabel sets the overflow
 * mode before the dimensions and leaves the text to the test.
 */
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPanel.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::Vector2;
using UIKitTesting::UIKitTestBase;

// Labels in a font whose narrow characters advance half the font size: at size 20 a narrow
// character is 10 wide, a wide one 20, a line 20 high.
class UILabelTest : public UIKitTestBase {
protected:
    UILabel* MakeLabel(int width, int height, UILabel::Overflow overflow) {
        auto* label = Engine::GameObject::Create("Label")->AddComponent<UILabel>();
        label->SetTrueTypeFont(font);
        label->SetFontSize(20);
        label->SetOverflowMethod(overflow);
        label->SetDimensions(width, height);
        return label;
    }

    std::shared_ptr<Font> font = std::make_shared<Font>("Body", 0.5);
};

TEST_F(UILabelTest, PixelPerfectTakesThePrintedSizeOfTheUnwrappedText) {
    struct Case {
        const char* name;
        const char* text;
        UILabel::Overflow overflow;
        double spacingY;
        int width;
        int height;
    };
    // The sizes come from counting. "hello world" is 11 * 10 = 110 wide. Two lines with spacing 4
    // are 20 + 4 + 20 = 44 high, and the wider one is 4 * 10 = 40. Two wide characters and a
    // narrow one make 2 * 20 + 10 = 50. With its markup removed, "go on" is 5 * 10 = 50.
    const Case cases[] = {
        {"one line, wider than the label", "hello world", UILabel::Overflow::ShrinkContent, 0, 110, 20},
        {"wrapping label measured unwrapped", "hello world", UILabel::Overflow::ResizeHeight, 0, 110, 20},
        {"widest line of two, with line spacing", "ab\nabcd", UILabel::Overflow::ClampContent, 4, 40, 44},
        {"wide characters", "\xe4\xb8\xad\xe6\x96\x87!", UILabel::Overflow::ShrinkContent, 0, 50, 20},
        {"markup is not printed", "[b]go[/b] [ff0000]on[-]", UILabel::Overflow::ShrinkContent, 0, 50, 20},
        {"empty text keeps the minimum", "", UILabel::Overflow::ShrinkContent, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label starts at 60 x 30, narrower than "hello world", so a width of 110 cannot come
        // from the label's own size or from wrapping.
        UILabel* label = MakeLabel(60, 30, c.overflow);
        label->SetSpacingY(c.spacingY);
        label->SetText(c.text);

        label->MakePixelPerfect();

        EXPECT_EQ(label->width(), c.width);
        EXPECT_EQ(label->height(), c.height);
        // For empty text the printed size is 0 x 0 while the widget stops at its minimum of 2.
        // Only that case expects a 2, so the 2 is used to detect it.
        EXPECT_EQ(label->printedSize(), Vector2(c.width == 2 ? 0 : c.width, c.height == 2 ? 0 : c.height));
    }
}

TEST_F(UILabelTest, OverflowModesLayTheTextOutAtTheWidgetSize) {
    UILabel* wrapping = MakeLabel(50, 20, UILabel::Overflow::ResizeHeight);
    wrapping->SetText("hello world");
    // 50 holds five characters, so the line breaks at the space, which is dropped. Two lines of 20
    // then raise the height from 20 to 40.
    EXPECT_EQ(wrapping->processedText(), "hello\nworld");
    EXPECT_EQ(wrapping->height(), 40);

    UILabel* freely = MakeLabel(50, 20, UILabel::Overflow::ResizeFreely);
    freely->SetText("hello world");
    EXPECT_EQ(freely->width(), 110);

    UILabel* shrinking = MakeLabel(55, 20, UILabel::Overflow::ShrinkContent);
    // Without line breaks the text cannot wrap, so a smaller font is the only way to make it fit.
    shrinking->SetMultiLine(false);
    shrinking->SetText("hello world");
    EXPECT_EQ(shrinking->finalFontSize(), 10);  // 11 characters of 5 fit 55

    UILabel* clamped = MakeLabel(50, 20, UILabel::Overflow::ClampContent);
    clamped->SetText("hello world");
    // The box is not resized in this mode: one line of five characters fits, and the rest is cut
    // off.
    EXPECT_EQ(clamped->processedText(), "hello");
}

TEST_F(UILabelTest, SettingTheSameTextAgainChangesNothing) {
    UILabel* label = MakeLabel(200, 20, UILabel::Overflow::ShrinkContent);
    auto* collider = label->gameObject()->AddComponent<BoxCollider>();
    label->autoResizeBoxCollider = true;
    label->SetText("Retry");
    EXPECT_EQ(collider->size, Engine::Vector3(200, 20, 0));

    // The collider is cleared as a mark. If the second SetText did any work, the size would be 200
    // x 20 again.
    collider->size = {};
    label->SetText("Retry");
    EXPECT_EQ(collider->size, Engine::Vector3());
}

TEST_F(UILabelTest, LinkUnderAPointIsFoundFromTheTopLeftOfTheText) {
    UILabel* label = MakeLabel(200, 20, UILabel::Overflow::ResizeFreely);
    // With this pivot the text starts at the label's origin and runs right and down, so points
    // inside it have a negative y.
    label->SetRawPivot(UIWidget::Pivot::TopLeft);
    label->SetText("see [url=https://example.com/help]help[/url]");

    // "see " takes the first 40 units, so the link covers x from 40 to 80 on a line reaching from
    // y 0 to -20. 45 is inside it, 15 lies in "see", and a y of -30 is below the line.
    EXPECT_EQ(label->GetUrlAtPosition({45, -10, 0}), "https://example.com/help");
    EXPECT_EQ(label->GetUrlAtPosition({15, -10, 0}), "");
    EXPECT_EQ(label->GetUrlAtPosition({45, -30, 0}), "");
}

TEST_F(UILabelTest, ACopiedLabelKeepsItsSettingsAndFindsItsNewPanel) {
    auto* first = Engine::GameObject::Create("First")->AddComponent<UIPanel>();
    auto* second = Engine::GameObject::Create("Second")->AddComponent<UIPanel>();
    UILabel* label = MakeLabel(60, 30, UILabel::Overflow::ResizeFreely);
    label->transform()->SetParent(first->transform());
    label->SetText("copy me");
    // The label must belong to the first panel to begin with, or finding the second one on the
    // copy would prove nothing.
    ASSERT_EQ(label->panel(), first);

    auto* copy = Engine::GameObject::Instantiate(label->gameObject(), second->transform());
    auto* copied = copy->GetComponent<UILabel>();

    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copy->name(), "Label(Clone)");
    EXPECT_EQ(copied->text(), "copy me");
    EXPECT_EQ(copied->trueTypeFont(), font);
    // Seven characters make 70. The label was created 60 wide, so the copy has the size fitted to
    // the text.
    EXPECT_EQ(copied->width(), 70);
    EXPECT_EQ(copied->panel(), second);
}

}  // namespace
