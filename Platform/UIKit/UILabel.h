#pragma once

// A text widget. Text goes through the setter (SetText), which processes the label at once:
// the text is laid out (UITextLayout, measured by FontMetrics) according to the overflow mode,
// and the resizing modes change the widget's size.
//
// Overflow modes:
//   ShrinkContent  the font size steps down (to 1 at least) until the text fits the rectangle;
//   ClampContent   lines that do not fit the height are dropped; a single-line label also drops
//                  the code points past its width;
//   ResizeFreely   the rectangle takes the printed size of the unwrapped text;
//   ResizeHeight   the text wraps at the width, and the height follows the printed lines;
//   FlowText       a text wider than the label scrolls as a marquee (see CheckTextLength);
//                  until then, and wherever no marquee can be built, it prints as ClampContent.
// Multi-line labels (maxLineCount other than 1) wrap at their width in the first two modes.
//
// MakePixelPerfect sizes the rectangle to the printed size of the unwrapped text (each side
// rounded up to a whole unit, at least the 2-unit minimum), whatever the overflow mode, and lays
// the text out again at that size.
//
//   label->SetTrueTypeFont(font);
//   label->SetFontSize(20);
//   label->SetText("Retry");
//   label->MakePixelPerfect();          // 50 x 20 with the default metrics and advance 0.5
//
// Placement: each line is aligned within the rectangle's width by the alignment (Automatic
// follows the pivot: Left, TopLeft and BottomLeft align left, the right pivots right, the others
// centre), and the block of lines sits at the rectangle's top, middle or bottom as the pivot's
// vertical part says. The window draws the text there (LineOrigin) and the link look-up uses the
// same placement.
//
//   label->SetRawPivot(UIWidget::Pivot::Center);   // a button's caption, centred both ways
//   label->SetAlignment(UILabel::Alignment::Left); // lines left-aligned, the block still centred
//
// Font hook: each time a label is enabled it keeps its font as `initFont` when it has none yet,
// then, when UIRoot::getTrueTypeFont is set, takes the font the hook maps `initFont` to (when the
// hook answers one). The hook is always asked with the first font, so a font the game set in
// between is mapped back.

#include <memory>
#include <string>

#include "Platform/UIKit/UITextLayout.h"
#include "Platform/UIKit/UIWidget.h"

class Font;
class UILabelMarquee;
namespace Engine {
class GameObject;
}

class UILabel : public UIWidget {
public:
    enum class Overflow {
        ShrinkContent = 0,
        ClampContent = 1,
        ResizeFreely = 2,
        ResizeHeight = 3,
        FlowText = 4
    };
    enum class Effect { None, Shadow, Outline, Outline8 };
    enum class Alignment { Automatic, Left, Center, Right };

    UILabel() = default;
    UILabel(const UILabel&) = default;

    const std::string& text() const { return mText; }
    // Does nothing when the text is unchanged; otherwise stores it, marks the label changed,
    // processes it, and fits the box collider when `autoResizeBoxCollider` is set. In FlowText
    // mode the first label of the object gets the text too and checks its length; a label that
    // already scrolls in a marquee writes the same text to its twin, both copies take their new
    // printed width, and the marquee starts again.
    virtual void SetText(std::string value);
    // Sets this copy's text alone, not its twin's: the marquee's own text change.
    void SetTextAlone(std::string value);

    std::shared_ptr<Font> trueTypeFont() const { return mFont; }
    void SetTrueTypeFont(std::shared_ptr<Font> font);
    int fontSize() const { return mFontSize; }
    // Clamped to 0..256.
    void SetFontSize(int value);

    Overflow overflowMethod() const { return mOverflow; }
    void SetOverflowMethod(Overflow value);

    Alignment alignment() const { return mAlignment; }
    void SetAlignment(Alignment value);
    // The alignment lines are placed by: Automatic resolved through the pivot.
    Alignment effectiveAlignment() const;
    // Where line `index` of the layout starts, in the label's local space: the x of its left end
    // and the y of its top. Lines past the layout's last continue its spacing.
    Engine::Vector2 LineOrigin(size_t index);

    // 0 means any number of lines.
    int maxLineCount() const { return mMaxLineCount; }
    void SetMaxLineCount(int value);
    bool multiLine() const { return mMaxLineCount != 1; }
    void SetMultiLine(bool value) { SetMaxLineCount(value ? 0 : 1); }

    double spacingX() const { return mSpacingX; }
    void SetSpacingX(double value);
    double spacingY() const { return mSpacingY; }
    void SetSpacingY(double value);
    bool supportEncoding() const { return mEncoding; }
    void SetSupportEncoding(bool value);

    Effect effectStyle() const { return mEffectStyle; }
    void SetEffectStyle(Effect value);
    Color effectColor() const { return mEffectColor; }
    void SetEffectColor(const Color& value);
    Engine::Vector2 effectDistance() const { return mEffectDistance; }
    void SetEffectDistance(const Engine::Vector2& value);

    // The laid-out text without markup, lines joined by "\n".
    std::string processedText();
    // The size of the laid-out text.
    Engine::Vector2 printedSize();
    // The font size the text was laid out at (smaller than fontSize when shrunk).
    int finalFontSize();
    const UITextLayout::Result& layout();
    // The printed size of a text set on this label without wrapping or shrinking.
    Engine::Vector2 CalculatePrintedSize(const std::string& value) const;

    void MarkAsChanged() override;
    // Lays the text out now.
    void ProcessText();
    // Lays the text out and asks the font for its characters (nothing to ask here).
    void ProcessAndRequest() { ProcessText(); }
    void MakePixelPerfect() override;

    // The link target under a world-space point, or "" when the point is not on a link.
    std::string GetUrlAtPosition(const Engine::Vector3& worldPosition);

    // Flow mode. When the label sits in a marquee already, restarts it. Otherwise, for a
    // FlowText label with pivot Left or Center whose printed text is wider than the label, wraps
    // the label in a clipping "FlowTextPanel" object in its place, with a copy of the label
    // leading and the label trailing inside the copy, scrolled by the installed marquee.
    void CheckTextLength();
    // Restarts the marquee of the parent object, or of the grandparent when the parent has none;
    // nothing when there is neither.
    void ResetPosition();

    // The font the font hook is asked with: the first dynamic font the label was enabled with.
    std::shared_ptr<Font> initFont() const { return mInitFont; }
    void SetInitTrueTypeFont(std::shared_ptr<Font> _font) { mInitFont = std::move(_font); }

protected:
    void Start() override;
    void OnEnable() override;
    // Settings that only mark the label (spacing, overflow, line count) are laid out here.
    void Update() override;
    void OnDimensionsChanged() override { mShouldBeProcessed = true; }

    UITextLayout::Settings SettingsAt(int size, double wrapWidth) const;

    std::string mText;
    std::shared_ptr<Font> mFont;
    int mFontSize = 16;
    Overflow mOverflow = Overflow::ShrinkContent;
    Alignment mAlignment = Alignment::Automatic;
    int mMaxLineCount = 0;
    double mSpacingX = 0;
    double mSpacingY = 0;
    bool mEncoding = true;
    Effect mEffectStyle = Effect::None;
    Color mEffectColor = Color::black();
    Engine::Vector2 mEffectDistance{1, 1};

private:
    // Flow mode (UILabel.cpp).
    UILabel* firstLabel() const;
    bool InFlowTextPanel() const;
    UILabelMarquee* FindMarquee() const;
    void WriteText(std::string value);
    static void SetParent(Engine::Transform* Parent, Engine::Transform* Child);
    static void SetParent(Engine::GameObject* Parent, Engine::GameObject* Child);

    std::shared_ptr<Font> mInitFont;
    bool mShouldBeProcessed = true;
    int mFinalFontSize = 16;
    UITextLayout::Result mLayout;
};
