#include "Platform/UIKit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LayerMask.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/Rigidbody.h"
#include "Platform/UIKit/UILabelMarquee.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIRoot.h"

namespace {

// Rounds up, but lets floating-point noise pass: 49.2 gives 50, while 50.0000000005 stays 50
// instead of becoming 51.
int Ceil(double value) { return static_cast<int>(std::ceil(value - 1e-9)); }

constexpr std::string_view kFlowTextPanel = "FlowTextPanel";

// Matches the panel name anywhere in the object's name, so a name with something added to it still
// counts.
bool NamedPanel(const Engine::Transform* t) {
    return t != nullptr && t->gameObject()->name().find(kFlowTextPanel) != std::string::npos;
}

}  // namespace

void UILabel::SetText(std::string value) {
    if (value == mText) return;
    const bool flow = mOverflow == Overflow::FlowText;
    const bool empty = value.empty();
    mText = value;
    if (flow) {
        UILabel* first = firstLabel();
        // An object can hold several labels. The call ends there, because the first label finds
        // itself and goes no further up.
        if (first != nullptr && first != this) first->SetText(value);
    }
    MarkAsChanged();
    ProcessAndRequest();
    if (flow && InFlowTextPanel()) {
        // Both copies of a marquee show one text: write the twin as well and let both take their
        // new printed width, or the marquee would alternate the old and the new text.
        if (UILabelMarquee* marquee = FindMarquee()) {
            for (Engine::Transform* copy : marquee->copies()) {
                UILabel* twin = copy->gameObject()->GetComponent<UILabel>();
                // WriteText does not look for the marquee, so the twin does not repeat this whole
                // path.
                if (twin != nullptr && twin != this) twin->WriteText(value);
            }
            for (Engine::Transform* copy : marquee->copies()) {
                if (UILabel* label = copy->gameObject()->GetComponent<UILabel>()) label->MakePixelPerfect();
            }
            // CheckTextLength below is skipped for empty text, so the marquee has to be restarted
            // here.
            if (empty) marquee->ResetPosition();
        }
    }
    if (flow && !empty) {
        if (UILabel* first = firstLabel()) first->CheckTextLength();
    }
    if (autoResizeBoxCollider) ResizeCollider();
}

void UILabel::SetTextAlone(std::string value) {
    if (value == mText) return;
    WriteText(std::move(value));
}

// The plain write behind SetTextAlone and the twin update: it does not compare the text, pass it
// to other labels or check its length.
void UILabel::WriteText(std::string value) {
    mText = std::move(value);
    MarkAsChanged();
    ProcessAndRequest();
    if (autoResizeBoxCollider) ResizeCollider();
}

void UILabel::SetTrueTypeFont(std::shared_ptr<Font> font) {
    if (font == mFont) return;
    mFont = std::move(font);
    MarkAsChanged();
    RequestPanelRebuild();
}

void UILabel::SetFontSize(int value) {
    // Clamped before the comparison, so asking for 300 twice stores 256 once and the second call
    // returns early.
    value = std::clamp(value, 0, 256);
    if (value == mFontSize) return;
    mFontSize = value;
    MarkAsChanged();
    ProcessAndRequest();
}

// Only marks the label, as the line count, spacing and encoding setters do; the new layout comes
// with the next layout() or Update, so several settings can change for one rebuild.
void UILabel::SetOverflowMethod(Overflow value) {
    if (value == mOverflow) return;
    mOverflow = value;
    MarkAsChanged();
}

void UILabel::SetAlignment(Alignment value) {
    if (value == mAlignment) return;
    mAlignment = value;
    // Alignment moves the lines, it does not lay them out again.
    UIWidget::MarkAsChanged();
}

UILabel::Alignment UILabel::effectiveAlignment() const {
    if (mAlignment != Alignment::Automatic) return mAlignment;
    const double x = pivotOffset().x;
    if (x < 0.25) return Alignment::Left;
    if (x > 0.75) return Alignment::Right;
    return Alignment::Center;
}

Engine::Vector2 UILabel::LineOrigin(size_t index) {
    const UITextLayout::Result& result = layout();
    const Engine::Vector2 offset = pivotOffset();
    const double left = -offset.x * mWidth;
    const double top = (1 - offset.y) * mHeight;
    // The block of lines sits at the top, the middle or the bottom of the rectangle.
    const double blockTop = top - (1 - offset.y) * (mHeight - result.height);
    const double lineWidth = index < result.lines.size() ? result.lines[index].width : 0;
    double x = left;
    switch (effectiveAlignment()) {
        case Alignment::Center:
            x += (mWidth - lineWidth) / 2;
            break;
        case Alignment::Right:
            x += mWidth - lineWidth;
            break;
        default:
            break;
    }
    const double y = blockTop - static_cast<double>(index) * (result.lineHeight + mSpacingY);
    return {x, y};
}

void UILabel::SetMaxLineCount(int value) {
    value = std::max(value, 0);
    if (value == mMaxLineCount) return;
    mMaxLineCount = value;
    MarkAsChanged();
}

void UILabel::SetSpacingX(double value) {
    if (value == mSpacingX) return;
    mSpacingX = value;
    MarkAsChanged();
}

void UILabel::SetSpacingY(double value) {
    if (value == mSpacingY) return;
    mSpacingY = value;
    MarkAsChanged();
}

void UILabel::SetSupportEncoding(bool value) {
    if (value == mEncoding) return;
    mEncoding = value;
    MarkAsChanged();
}

void UILabel::SetEffectStyle(Effect value) {
    if (value == mEffectStyle) return;
    mEffectStyle = value;
    // The qualified call bypasses this class's override, so the existing layout is kept.
    UIWidget::MarkAsChanged();
}

void UILabel::SetEffectColor(const Color& value) {
    if (value == mEffectColor) return;
    mEffectColor = value;
    // The effect colour changes how the text is drawn, not how it is laid out.
    UIWidget::MarkAsChanged();
}

void UILabel::SetEffectDistance(const Engine::Vector2& value) {
    if (value == mEffectDistance) return;
    mEffectDistance = value;
    UIWidget::MarkAsChanged();
}

void UILabel::MarkAsChanged() {
    mShouldBeProcessed = true;
    UIWidget::MarkAsChanged();
}

// The settings carry a plain font pointer that mFont keeps alive, so they should not outlive the
// call they are made for. A wrapWidth of 0 means no wrapping.
UITextLayout::Settings UILabel::SettingsAt(int size, double wrapWidth) const {
    UITextLayout::Settings settings;
    settings.font = mFont.get();
    settings.fontSize = size;
    settings.spacingX = mSpacingX;
    settings.spacingY = mSpacingY;
    settings.encoding = mEncoding;
    settings.wrapWidth = wrapWidth;
    settings.maxLines = mMaxLineCount;
    return settings;
}

// Sizes are written straight to mWidth and mHeight, so OnDimensionsChanged, which would mark the
// fresh layout as out of date again, is not called from here.
void UILabel::ProcessText() {
    mShouldBeProcessed = false;
    const double wrap = multiLine() ? mWidth : 0;
    switch (mOverflow) {
        case Overflow::ResizeFreely: {
            mFinalFontSize = mFontSize;
            mLayout = UITextLayout::Build(mText, SettingsAt(mFontSize, 0));
            mWidth = std::max(Ceil(mLayout.width), minWidth());
            mHeight = std::max(Ceil(mLayout.height), minHeight());
            break;
        }
        case Overflow::ResizeHeight: {
            mFinalFontSize = mFontSize;
            mLayout = UITextLayout::Build(mText, SettingsAt(mFontSize, mWidth));
            mHeight = std::max(Ceil(mLayout.height), minHeight());
            break;
        }
        case Overflow::ShrinkContent: {
            // Builds a full layout for each size tried, so shrinking from 40 to 25 costs 16
            // builds. A font size of 0 is tried as 1, and when nothing fits, the layout at size 1
            // is kept.
            for (int size = std::max(mFontSize, 1); size >= 1; --size) {
                mFinalFontSize = size;
                mLayout = UITextLayout::Build(mText, SettingsAt(size, wrap));
                // Text cut by the line limit counts as not fitting, so the font shrinks further
                // rather than losing lines.
                const bool fits =
                    !mLayout.truncated && mLayout.width <= mWidth + 1e-9 && mLayout.height <= mHeight + 1e-9;
                if (fits) break;
            }
            break;
        }
        case Overflow::FlowText:
        case Overflow::ClampContent: {
            mFinalFontSize = mFontSize;
            const UITextLayout::Settings settings = SettingsAt(mFontSize, wrap);
            mLayout = UITextLayout::Build(mText, settings);
            // Drops lines from the bottom: if three lines measure 60 in a height of 50 and two
            // measure 40, one goes. Measure has to refresh the height on each pass, or the loop
            // would empty the layout. When even one line is too tall, none remains.
            while (!mLayout.lines.empty() && mLayout.height > mHeight + 1e-9) {
                mLayout.lines.pop_back();
                mLayout.truncated = true;
                UITextLayout::Measure(mLayout, settings);
            }
            if (!multiLine()) {
                for (auto& line : mLayout.lines) {
                    // Compares the right edge of the last glyph: in a width of 50, a glyph at 45
                    // with advance 10 is dropped, and one at 40 with advance 10 stays.
                    while (!line.glyphs.empty() &&
                           line.glyphs.back().x + line.glyphs.back().advance > mWidth + 1e-9) {
                        line.glyphs.pop_back();
                        mLayout.truncated = true;
                    }
                }
                UITextLayout::Measure(mLayout, settings);
            }
            break;
        }
    }
    if (autoResizeBoxCollider) ResizeCollider();
}

const UITextLayout::Result& UILabel::layout() {
    if (mShouldBeProcessed) ProcessText();
    return mLayout;
}

std::string UILabel::processedText() { return layout().Text(); }

Engine::Vector2 UILabel::printedSize() {
    const auto& result = layout();
    return {result.width, result.height};
}

int UILabel::finalFontSize() {
    layout();
    return mFinalFontSize;
}

// Measures at the requested font size, not the shrunk one, and leaves the stored layout alone. The
// line limit still applies.
Engine::Vector2 UILabel::CalculatePrintedSize(const std::string& value) const {
    const auto result = UITextLayout::Build(value, SettingsAt(mFontSize, 0));
    return {result.width, result.height};
}

void UILabel::MakePixelPerfect() {
    const Engine::Vector2 size = CalculatePrintedSize(mText);
    mWidth = std::max(Ceil(size.x), minWidth());
    mHeight = std::max(Ceil(size.y), minHeight());
    MarkAsChanged();
    ProcessText();
}

std::string UILabel::GetUrlAtPosition(const Engine::Vector3& worldPosition) {
    const auto& result = layout();
    if (result.urls.empty()) return {};
    const Engine::Vector3 local = transform()->InverseTransformPoint(worldPosition);
    for (size_t i = 0; i < result.lines.size(); ++i) {
        const Engine::Vector2 origin = LineOrigin(i);
        const double lineTop = origin.y;
        if (local.y > lineTop || local.y < lineTop - result.lineHeight) continue;
        for (const auto& glyph : result.lines[i].glyphs) {
            const double x0 = origin.x + glyph.x;
            if (local.x >= x0 && local.x <= x0 + glyph.advance) {
                return glyph.url >= 0 ? result.urls[static_cast<size_t>(glyph.url)] : std::string();
            }
        }
    }
    return {};
}

void UILabel::Start() {
    ProcessAndRequest();
    if (mOverflow == Overflow::FlowText) {
        if (UILabel* first = firstLabel()) first->CheckTextLength();
    }
}

void UILabel::Update() {
    if (mShouldBeProcessed) ProcessText();
}

void UILabel::OnEnable() {
    UIWidget::OnEnable();
    mShouldBeProcessed = true;
    // The hook is always asked with the first font, so a font the game set later is mapped back
    // to what the first one maps to.
    if (mFont && !mInitFont) mInitFont = mFont;
    if (const auto& hook = UIRoot::getTrueTypeFont()) {
        std::shared_ptr<Font> mapped = hook(mInitFont);
        // Assigned directly rather than through SetTrueTypeFont; the flag set above already makes
        // the next layout use the mapped font.
        if (mapped && mapped != mFont) mFont = std::move(mapped);
    }
}

UILabel* UILabel::firstLabel() const {
    return gameObject() != nullptr ? gameObject()->GetComponent<UILabel>() : nullptr;
}

// Looks two levels up because of the hierarchy CheckTextLength builds: the leading copy sits right
// under the panel, and the original label sits under that copy.
bool UILabel::InFlowTextPanel() const {
    const Engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
    if (parent == nullptr) return false;
    return NamedPanel(parent) || NamedPanel(parent->parent());
}

UILabelMarquee* UILabel::FindMarquee() const {
    const Engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
    if (parent == nullptr) return nullptr;
    if (auto* marquee = parent->gameObject()->GetComponent<UILabelMarquee>()) return marquee;
    const Engine::Transform* grandparent = parent->parent();
    return grandparent != nullptr ? grandparent->gameObject()->GetComponent<UILabelMarquee>() : nullptr;
}

void UILabel::ResetPosition() {
    if (UILabelMarquee* marquee = FindMarquee()) marquee->ResetPosition();
}

// Leaves the child at the parent's origin with no rotation and unit scale, so a caller that wants
// another place must set it afterwards.
void UILabel::SetParent(Engine::Transform* Parent, Engine::Transform* Child) {
    if (Child == nullptr) return;
    Child->SetParent(Parent, false);
    Child->SetLocalScale(Engine::Vector3::one());
    Child->SetLocalEulerAngles(Engine::Vector3());
    Child->SetLocalPosition(Engine::Vector3());
}

void UILabel::SetParent(Engine::GameObject* Parent, Engine::GameObject* Child) {
    if (Child == nullptr) return;
    SetParent(Parent != nullptr ? Parent->transform() : nullptr, Child->transform());
}

// Builds the hierarchy panel, then copy, then this label. Once it exists, later calls stop at the
// first check and just restart the marquee, so panels do not nest.
void UILabel::CheckTextLength() {
    if (InFlowTextPanel()) {
        ResetPosition();
        return;
    }
    if (mOverflow != Overflow::FlowText || (mPivot != Pivot::Left && mPivot != Pivot::Center)) return;

    // Measure the unwrapped text, then give the label its own size back.
    const int w0 = mWidth;
    const int h0 = mHeight;
    MakePixelPerfect();
    const int textW = mWidth;
    mOverflow = Overflow::FlowText;
    mWidth = w0;
    mHeight = h0;
    MarkAsChanged();
    ProcessText();
    // A label 100 wide with text 100 wide stays as it is; with text 140 wide it goes on to become
    // a marquee.
    if (w0 >= textW) return;

    // Without a marquee to scroll it the label stays plain and prints clamped.
    const UILabelMarquee::Factory& factory = UILabelMarquee::factory();
    if (!factory) return;
    Engine::GameObject* panelObject = Engine::GameObject::Create(std::string(kFlowTextPanel));
    UILabelMarquee* marquee = factory(panelObject);
    if (marquee == nullptr) {
        // The panel was created for the factory to work on, so it must be removed again when no
        // marquee comes back.
        Engine::Object::Destroy(panelObject);
        return;
    }
    auto* clip = panelObject->AddComponent<UIPanel>();
    clip->SetClipping(UIPanel::Clipping::SoftClip);
    clip->SetClipSoftness({0, 0});
    clip->SetRect(0, 0, w0, h0 * 1.2);
    // Shifts the clip region right by half its width, 100 for a width of 200, to suit the Left
    // pivot set below, from which the text runs rightwards.
    clip->SetClipOffset({w0 * 0.5, 0});
    clip->SetDepth(9);
    panelObject->AddComponent<Rigidbody>()->isKinematic = true;
    panelObject->layer = Engine::LayerMask::NameToLayer("UI");

    Engine::Transform* own = transform();
    SetParent(own->parent(), panelObject->transform());
    if (mPivot != Pivot::Left) SetPivot(Pivot::Left);
    // Read after the pivot change, so that any shift it makes is included, and before this label
    // is moved under the copy, which zeroes its local position.
    const Engine::Vector3 place = own->localPosition();
    panelObject->transform()->SetLocalPosition(Engine::Vector3(place.x, place.y, 0));

    // The copy has to be taken before this label becomes its child. Each object is inactive while
    // it changes parent, so its components are enabled again in their final place.
    Engine::GameObject* copy = Engine::GameObject::Instantiate(gameObject());
    copy->SetActive(false);
    SetParent(panelObject, copy);
    copy->SetActive(true);

    gameObject()->SetActive(false);
    SetParent(copy, gameObject());
    gameObject()->SetActive(true);

    if (UILabel* copyLabel = copy->GetComponent<UILabel>()) copyLabel->MakePixelPerfect();
    // The measuring step above gave the label its old width back, so both copies are sized to the
    // full text here. SetCopies depends on this: it gets the text width, 140 in the example above,
    // not the visible 100.
    MakePixelPerfect();
    marquee->SetCopies(copy->transform(), own, static_cast<float>(mWidth));
}
