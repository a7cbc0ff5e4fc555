#include "Platform/UIKit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/Font.h"

namespace {

int Ceil(double value) { return static_cast<int>(std::ceil(value - 1e-9)); }

}  // namespace

void UILabel::SetText(std::string value) {
    if (value == mText) return;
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
    value = std::clamp(value, 0, 256);
    if (value == mFontSize) return;
    mFontSize = value;
    MarkAsChanged();
    ProcessAndRequest();
}

void UILabel::SetOverflowMethod(Overflow value) {
    if (value == mOverflow) return;
    mOverflow = value;
    MarkAsChanged();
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
            for (int size = std::max(mFontSize, 1); size >= 1; --size) {
                mFinalFontSize = size;
                mLayout = UITextLayout::Build(mText, SettingsAt(size, wrap));
                const bool fits =
                    !mLayout.truncated && mLayout.width <= mWidth + 1e-9 && mLayout.height <= mHeight + 1e-9;
                if (fits) break;
            }
            break;
        }
        case Overflow::ClampContent: {
            mFinalFontSize = mFontSize;
            const UITextLayout::Settings settings = SettingsAt(mFontSize, wrap);
            mLayout = UITextLayout::Build(mText, settings);
            while (!mLayout.lines.empty() && mLayout.height > mHeight + 1e-9) {
                mLayout.lines.pop_back();
                mLayout.truncated = true;
                UITextLayout::Measure(mLayout, settings);
            }
            if (!multiLine()) {
                for (auto& line : mLayout.lines) {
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
    const Engine::Vector2 offset = pivotOffset();
    const double left = -offset.x * mWidth;
    const double top = (1 - offset.y) * mHeight;
    const double step = result.lineHeight + mSpacingY;
    for (size_t i = 0; i < result.lines.size(); ++i) {
        const double lineTop = top - static_cast<double>(i) * step;
        if (local.y > lineTop || local.y < lineTop - result.lineHeight) continue;
        for (const auto& glyph : result.lines[i].glyphs) {
            const double x0 = left + glyph.x;
            if (local.x >= x0 && local.x <= x0 + glyph.advance) {
                return glyph.url >= 0 ? result.urls[static_cast<size_t>(glyph.url)] : std::string();
            }
        }
    }
    return {};
}

void UILabel::Start() { ProcessAndRequest(); }

void UILabel::Update() {
    if (mShouldBeProcessed) ProcessText();
}

void UILabel::OnEnable() {
    UIWidget::OnEnable();
    mShouldBeProcessed = true;
}
