#pragma once

// Tints a target widget by the state of the control: normal, hovered, pressed, disabled. It is
// also the base of UIButton, which replaces its press handling.
//
// The colour base's own press handling (OnPress): when enabled, it initialises itself if
// needed; with a tween target, a press switches to the pressed state and then calls
// OnPressAction; a release returns to the hover state when the pointer is over the object
// (UICamera::hoveredObject), else to the normal state.
//
// Colours change at once: there is no colour animation here, so the `instant` argument of
// SetState only tells a caller's intent.
//
// `clickAnimation` (true by default) lets a press play the press animation hook
// (UIButton::scaleTweenButtonFunction).

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/Color.h"
#include "Platform/UIKit/UIEventReceiver.h"

class UIWidget;

class UIButtonColor : public Engine::MonoBehaviour, public UIEventReceiver {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    UIButtonColor();
    UIButtonColor(const UIButtonColor&) = default;

    // The object whose widget is tinted; this object when left empty.
    Engine::WeakRef<Engine::GameObject> tweenTarget;
    Color hover{225 / 255.f, 200 / 255.f, 150 / 255.f, 1};
    Color pressed{183 / 255.f, 163 / 255.f, 123 / 255.f, 1};
    Color disabledColor = Color::gray();
    float duration = 0.2f;
    bool clickAnimation;

    State state() const { return mState; }
    void SetState(State value) { SetState(value, false); }
    // The colour of the normal state (the target widget's colour when the control initialised).
    Color defaultColor();
    void SetDefaultColor(const Color& value);

    // Enabled: the component is enabled and its object active.
    virtual bool isEnabled() const;
    virtual void SetIsEnabled(bool value);

    // Takes the target widget's current colour as the normal colour, once.
    void CacheDefaultColor();
    virtual void SetState(State value, bool instant);

    void OnHover(bool isOver) override;
    void OnPress(bool isPressed) override;
    void OnDragOver() override;
    void OnDragOut() override;

protected:
    virtual void OnInit();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Called by the colour base's own press handling right after it switched to the pressed
    // state; empty here.
    virtual void OnPressAction() {}

    // The widget on the tween target, or null.
    UIWidget* targetWidget() const;
    void ApplyColor();

    State mState = State::Normal;
    bool mInitDone = false;
    Color mDefaultColor = Color::white();
};
