#include "Platform/UIKit/UIProgressBar.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/UISprite.h"

UIProgressBar*& UIProgressBar::current() {
    static UIProgressBar* slot = nullptr;
    return slot;
}

void UIProgressBar::SetValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping: writing 1.5 to a bar already at 1 changes nothing and runs no
    // delegates.
    if (value == mValue) return;
    mValue = value;
    ForceUpdate();
    NotifyChange();
}

void UIProgressBar::NotifyChange() {
    // A bar that changes another bar from its own delegates does not run that bar's delegates.
    if (current() != nullptr) return;
    // Declared after the early return, so a nested call that gives up does not clear the outer
    // bar's slot. The destructor also clears it when a delegate throws.
    struct ClearCurrent {
        ~ClearCurrent() { UIProgressBar::current() = nullptr; }
    } clear;
    current() = this;
    EventDelegate::Execute(onChange);
}

float UIProgressBar::alpha() const {
    // A written alpha of 0 counts as written; only the initial -1 falls through to the parts.
    if (Default_Root_Alpha >= 0) return Default_Root_Alpha;
    if (UIWidget* fg = foregroundWidget.get()) return fg->alpha();
    if (UIWidget* bg = backgroundWidget.get()) return bg->alpha();
    if (Engine::Transform* t = thumb.get()) {
        if (auto* widget = t->gameObject()->GetComponent<UIWidget>()) return widget->alpha();
    }
    return 1;
}

void UIProgressBar::SetPartAlpha(UIWidget* part, float value) {
    if (part == nullptr) return;
    part->SetAlpha(value);
    if (auto* collider = part->gameObject()->GetComponent<BoxCollider>())
        collider->SetEnabled(part->alpha() > 0.001f);
}

void UIProgressBar::Set_AlphaRate(float fg, float bg, float thumb) {
    mFG_MaxAlpha = fg;
    mBG_MaxAlpha = bg;
    mThumb_MaxAlpha = thumb;
}

void UIProgressBar::SetAlpha(float value) {
    // Stored as written: a value above 1 reads back as written, and a negative one reads as
    // "never written", so the reading falls back to the parts. Only the parts are clamped.
    Default_Root_Alpha = value;
    const auto part = [value](float maximum) { return std::clamp(maximum * value, 0.0f, 1.0f); };
    SetPartAlpha(foregroundWidget.get(), part(mFG_MaxAlpha));
    SetPartAlpha(backgroundWidget.get(), part(mBG_MaxAlpha));
    if (Engine::Transform* t = thumb.get()) {
        auto* widget = t->gameObject()->GetComponent<UIWidget>();
        if (widget != nullptr && widget != foregroundWidget.get() && widget != backgroundWidget.get()) {
            SetPartAlpha(widget, part(mThumb_MaxAlpha));
        }
    }
}

void UIProgressBar::ForceUpdate() {
    // The cast gives null for a missing foreground or one that is not a sprite, and the value then
    // has no visible effect.
    auto* sprite = dynamic_cast<UISprite*>(foregroundWidget.get());
    if (sprite != nullptr && sprite->type == UISprite::Type::Filled) sprite->SetFillAmount(mValue);
}

void UIProgressBar::ResetForTests() { current() = nullptr; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UIProgressBar",
                                       &UIProgressBar::ResetForTests};

}  // namespace
