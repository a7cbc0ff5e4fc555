/*
 * Keeps one state per control and paints the target widget in the colour of that state. The event
 * handlers check isEnabled(), initialise on demand and then call the virtual SetState, so a
 * subclass can extend each change; ApplyColor does the painting. Initialisation has to come before
 * the first tint, because it reads the widget's current colour as the normal one.
 */
#include "Platform/UIKit/UIButtonColor.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIWidget.h"

UIButtonColor::UIButtonColor() : clickAnimation(true) {}

UIWidget* UIButtonColor::targetWidget() const {
    Engine::GameObject* target = tweenTarget.get();
    return target != nullptr ? target->GetComponent<UIWidget>() : nullptr;
}

void UIButtonColor::OnInit() {
    // Set before the work, so a method that initialises on demand can be called from here without
    // starting OnInit again.
    mInitDone = true;
    if (!tweenTarget) tweenTarget = gameObject();
    // Without a widget the normal colour stays at its initial white.
    if (UIWidget* widget = targetWidget()) mDefaultColor = widget->color();
}

Color UIButtonColor::defaultColor() {
    if (!mInitDone) OnInit();
    return mDefaultColor;
}

void UIButtonColor::SetDefaultColor(const Color& value) {
    // Initialise first, or a later OnInit would replace the given colour with the widget's own.
    if (!mInitDone) OnInit();
    mDefaultColor = value;
    if (mState == State::Normal) ApplyColor();
}

void UIButtonColor::CacheDefaultColor() {
    if (!mInitDone) OnInit();
}

bool UIButtonColor::isEnabled() const { return isActiveAndEnabled(); }

void UIButtonColor::SetIsEnabled(bool value) { SetEnabled(value); }

void UIButtonColor::Awake() {
    if (!mInitDone) OnInit();
}

void UIButtonColor::OnEnable() {
    if (mInitDone) SetState(UICamera::hoveredObject() == gameObject() ? State::Hover : State::Normal, true);
}

void UIButtonColor::OnDisable() {
    // Drops a hover or pressed tint that no later event would clear, since the handlers ignore a
    // disabled control.
    if (mInitDone && tweenTarget) SetState(State::Normal, true);
}

void UIButtonColor::OnHover(bool isOver) {
    if (!isEnabled()) return;
    if (!mInitDone) OnInit();
    if (tweenTarget) SetState(isOver ? State::Hover : State::Normal, false);
}

void UIButtonColor::OnPress(bool isPressed) {
    if (!isEnabled()) return;
    if (!mInitDone) OnInit();
    if (!tweenTarget) return;
    if (isPressed) {
        SetState(State::Pressed, false);
        // Called after the state change, so the action already sees the Pressed state.
        OnPressAction();
    } else {
        SetState(UICamera::hoveredObject() == gameObject() ? State::Hover : State::Normal, false);
    }
}

void UIButtonColor::OnDragOver() {
    if (!isEnabled()) return;
    if (!mInitDone) OnInit();
    if (tweenTarget) SetState(State::Pressed, false);
}

void UIButtonColor::OnDragOut() {
    if (!isEnabled()) return;
    if (!mInitDone) OnInit();
    if (tweenTarget) SetState(State::Normal, false);
}

void UIButtonColor::SetState(State value, bool instant) {
    (void)instant;
    if (!mInitDone) OnInit();
    // A control starts in Normal, so a first SetState to Normal paints nothing; the widget still
    // has the colour that was captured from it.
    if (value == mState) return;
    mState = value;
    ApplyColor();
}

void UIButtonColor::ApplyColor() {
    UIWidget* widget = targetWidget();
    if (widget == nullptr) return;
    switch (mState) {
        case State::Normal:
            widget->SetColor(mDefaultColor);
            break;
        case State::Hover:
            widget->SetColor(hover);
            break;
        case State::Pressed:
            widget->SetColor(pressed);
            break;
        case State::Disabled:
            widget->SetColor(disabledColor);
            break;
    }
}
