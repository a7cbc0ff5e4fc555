/*
 * Adds sprites per state to the colour base's tint and runs the press and click delegate lists.
 * State changes go through SetState, which lets the base record and tint the state first and then
 * picks a named sprite and a 2D sprite for it. Press and click share one process-wide slot,
 * current(), so while one button's delegates run, no button starts its own. OnInit captures the
 * normal sprites that the other states fall back on; the getters and SetNormalSprite run it on
 * demand when it has not happened yet.
 */
#include "Platform/UIKit/UIButton.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/Sprite.h"
#include "Platform/UIKit/UI2DSprite.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISprite.h"

namespace {

// Clears the current-button slot when it goes out of scope, whichever way the scope is left:
// a slot left set would stop every button of the process from running its delegates.
class CurrentButtonScope {
public:
    explicit CurrentButtonScope(UIButton* button) { UIButton::current() = button; }
    ~CurrentButtonScope() { UIButton::current() = nullptr; }
    CurrentButtonScope(const CurrentButtonScope&) = delete;
    CurrentButtonScope& operator=(const CurrentButtonScope&) = delete;
};

bool IsSecondaryMouseButton(int touchId) { return touchId == -2 || touchId == -3; }

}  // namespace

// A function-local static is built on first use, so code running during static initialisation of
// another file can already assign the hook.
UIButton::ScaleTweenButtonFunction& UIButton::scaleTweenButtonFunction() {
    static UIButton::ScaleTweenButtonFunction slot;
    return slot;
}

UIButton*& UIButton::current() {
    static UIButton* slot = nullptr;
    return slot;
}

bool UIButton::isEnabled() const {
    if (!isActiveAndEnabled()) return false;
    const auto* collider = GetComponent<BoxCollider>();
    return collider == nullptr || collider->enabled();
}

void UIButton::SetIsEnabled(bool value) {
    if (isEnabled() == value) return;
    if (auto* collider = GetComponent<BoxCollider>()) {
        collider->SetEnabled(value);
    } else {
        SetEnabled(value);
    }
    // Must come after the switch above: the base's OnDisable sets the Normal state, so if
    // disabling the component triggers it, the Disabled look has to be set afterwards to stay.
    SetState(value ? State::Normal : State::Disabled, false);
}

UILabel* UIButton::textLabel() {
    // A miss is not remembered: while there is no label each call searches again, so a label added
    // later is found.
    if (!m_textLabel && gameObject() != nullptr)
        m_textLabel = gameObject()->GetComponentInChildren<UILabel>(true);
    return m_textLabel.get();
}

UISprite* UIButton::targetSprite() const {
    Engine::GameObject* target = tweenTarget.get();
    return target != nullptr ? target->GetComponent<UISprite>() : nullptr;
}

UI2DSprite* UIButton::targetSprite2D() const {
    Engine::GameObject* target = tweenTarget.get();
    return target != nullptr ? target->GetComponent<UI2DSprite>() : nullptr;
}

void UIButton::OnInit() {
    // The base goes first because it points an empty tweenTarget at this object, and both sprite
    // look-ups below start from tweenTarget.
    UIButtonColor::OnInit();
    if (UISprite* sprite = targetSprite()) mNormalSprite = sprite->spriteName();
    if (UI2DSprite* sprite = targetSprite2D()) mNormalSprite2D = sprite->sprite2D();
}

std::shared_ptr<Sprite> UIButton::normalSprite2D() {
    if (!mInitDone) OnInit();
    return mNormalSprite2D;
}

void UIButton::SetSprite(const std::shared_ptr<Sprite>& sprite) {
    UI2DSprite* target = targetSprite2D();
    if (target == nullptr || !sprite || target->sprite2D() == sprite) return;
    target->SetSprite2D(sprite);
    if (pixelSnap) target->MakePixelPerfect();
}

std::string UIButton::normalSprite() {
    if (!mInitDone) OnInit();
    return mNormalSprite;
}

void UIButton::SetNormalSprite(const std::string& value) {
    // Initialise before storing; otherwise a later OnInit would overwrite the new name with the
    // sprite the target shows at that time.
    if (!mInitDone) OnInit();
    mNormalSprite = value;
    // In another state the name is only stored, and it shows at the next SetState that uses the
    // normal sprite.
    if (mState == State::Normal) SetSprite(value);
}

void UIButton::SetSprite(const std::string& sprite) {
    UISprite* target = targetSprite();
    // An empty name leaves the picture alone, so a button with no captured normal sprite keeps
    // what it shows. Returning here also keeps the pixel-perfect step to real changes.
    if (target == nullptr || sprite.empty() || target->spriteName() == sprite) return;
    target->SetSpriteName(sprite);
    if (pixelSnap) target->MakePixelPerfect();
}

void UIButton::SetState(State value, bool instant) {
    // This also runs OnInit if needed, so the normal sprites are filled in before the switches
    // read them. The base returns early when the state is unchanged, but the sprites below are
    // still applied, so a sprite field changed meanwhile is picked up.
    UIButtonColor::SetState(value, instant);
    switch (value) {
        case State::Normal:
            SetSprite(mNormalSprite);
            break;
        case State::Hover:
            SetSprite(hoverSprite.empty() ? mNormalSprite : hoverSprite);
            break;
        case State::Pressed:
            SetSprite(pressedSprite.empty() ? mNormalSprite : pressedSprite);
            break;
        case State::Disabled:
            SetSprite(disabledSprite.empty() ? mNormalSprite : disabledSprite);
            break;
    }
    // Both switches run on each call. The SetSprite overload whose widget type is absent from the
    // target does nothing, so no test of the target's kind is needed here.
    switch (value) {
        case State::Normal:
            SetSprite(mNormalSprite2D);
            break;
        case State::Hover:
            SetSprite(hoverSprite2D ? hoverSprite2D : mNormalSprite2D);
            break;
        case State::Pressed:
            SetSprite(pressedSprite2D ? pressedSprite2D : mNormalSprite2D);
            break;
        case State::Disabled:
            SetSprite(disabledSprite2D ? disabledSprite2D : mNormalSprite2D);
            break;
    }
}

void UIButton::OnEnable() {
    // A component can be enabled while its box collider is not; isEnabled() is then false and the
    // button has to come up in the Disabled state instead of Normal or Hover.
    if (isEnabled()) {
        UIButtonColor::OnEnable();
    } else {
        SetState(State::Disabled, true);
    }
}

void UIButton::RunPressDelegates() {
    if (current() != nullptr || !isEnabled() || IsSecondaryMouseButton(UICamera::currentTouchID())) return;
    // The test above lets only an empty slot through, so clearing it at the end of the scope
    // cannot drop an outer button's entry.
    CurrentButtonScope scope(this);
    EventDelegate::Execute(onPress);
}

void UIButton::OnPress(bool _on) {
    if (_on) RunPressDelegates();
    // Comes after the delegates, so a delegate that throws also skips the animation.
    if (_on && clickAnimation && scaleTweenButtonFunction()) scaleTweenButtonFunction()(transform());
}

// Reached from the colour base's OnPress, which UIButton::OnPress does not call, so a dispatched
// press does not run the delegates twice.
void UIButton::OnPressAction() { RunPressDelegates(); }

void UIButton::OnDragOver() {
    // Without dragHighlight, only a touch that went down on this button may switch it to Pressed;
    // with it, a touch that started elsewhere may too.
    if (isEnabled() &&
        (dragHighlight || UICamera::GetPressedObject(UICamera::currentTouchID()) == gameObject())) {
        UIButtonColor::OnDragOver();
    }
}

void UIButton::OnDragOut() {
    if (isEnabled() &&
        (dragHighlight || UICamera::GetPressedObject(UICamera::currentTouchID()) == gameObject())) {
        UIButtonColor::OnDragOut();
    }
}

void UIButton::OnClick() {
    if (current() != nullptr || !isEnabled() || IsSecondaryMouseButton(UICamera::currentTouchID())) return;
    const float now = static_cast<float>(Engine::Time::realtimeSinceStartup());
    // Set before the delegates run because they read it. The window counts from the last click
    // that was not delayed: after one at 10.0, a click at 10.2 is delayed and leaves clickTime at
    // 10.0, so one at 10.35 is 0.35 s later and counts as normal.
    mDelayClick = (now - clickTime) < CLICK_DELAY_TIME;
    {
        CurrentButtonScope scope(this);
        EventDelegate::ExecuteEachGuarded(onClick, "UIButton.OnClick");
    }
    if (!mDelayClick) clickTime = now;
}

void UIButton::ResetForTests() {
    current() = nullptr;
    scaleTweenButtonFunction() = nullptr;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UIButton", &UIButton::ResetForTests};

}  // namespace
