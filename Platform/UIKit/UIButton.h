#pragma once

// A clickable control: click and press delegate lists, sprites per state, a label accessor, and
// the press animation hook.
//
// Press (OnPress(_on), from the dispatcher), in this order:
//   1. Delegates: when no button is `current`, this one isEnabled(), the current touch is
//      neither the right (-2) nor the middle (-3) mouse button, and `_on` is true: this button
//      becomes `current`, the `onPress` delegates run, and `current` is cleared again. A delegate
//      that throws is not caught here: `current` is still cleared (on every path), then the
//      exception goes on to the dispatcher, which logs it.
//   2. Hook: when `_on`, `clickAnimation` and `scaleTweenButtonFunction` is set, the hook gets the
//      button's transform. Neither the enabled state, nor `current`, nor the touch id is tested:
//      a disabled button still plays its press animation.
//   Nothing else happens: the colour base's press handling does not run for a button, and a
//   release does nothing.
//
// Click (OnClick, from the dispatcher):
//   1. Nothing unless no button is `current`, isEnabled(), and the touch is neither -2 nor -3.
//   2. now = the unscaled real time (Engine::Time::realtimeSinceStartup, as a float).
//   3. DelayClick = now - clickTime < CLICK_DELAY_TIME (0.3 s, strictly less).
//   4. This button becomes `current`; each `onClick` delegate runs, one that throws is logged at
//      exception level and the rest still run; `current` is cleared.
//   5. Unless DelayClick, clickTime = now.
// A delayed click still runs its delegates; they read `UIButton::current()->DelayClick()` and may
// ignore it. clickTime starts at 0, so a click in the first 0.3 s of the process is delayed.
//
//   EventDelegate::Set(btnTipConfirm->onClick, EventDelegate(this, "OnBtnClickConfirm", [this] {
//       OnBtnClickConfirm();
//   }));
//   UIButton::scaleTweenButtonFunction() = [this](Engine::Transform* t) { ScaleTweenButton(t); };

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/EventDelegate.h"
#include "Platform/UIKit/UIButtonColor.h"

namespace Engine {
class Transform;
}
class UILabel;
class UISprite;
class UI2DSprite;
class Sprite;

class UIButton : public UIButtonColor {
public:
    using ScaleTweenButtonFunction = std::function<void(Engine::Transform* pressed)>;

    // The button whose delegates are running.
    static UIButton*& current();
    // The press hook: plays the press animation of the pressed button's transform.
    static ScaleTweenButtonFunction& scaleTweenButtonFunction();

    UIButton() = default;
    UIButton(const UIButton&) = default;

    bool dragHighlight = false;
    std::string hoverSprite;
    std::string pressedSprite;
    std::string disabledSprite;
    // The state sprites of a button whose target shows a 2D sprite; empty ones show the normal one.
    std::shared_ptr<Sprite> hoverSprite2D;
    std::shared_ptr<Sprite> pressedSprite2D;
    std::shared_ptr<Sprite> disabledSprite2D;
    bool pixelSnap = false;
    std::vector<EventDelegate> onClick;
    std::vector<EventDelegate> onPress;

    // True while the delegates of a click that came within the delay window run.
    bool DelayClick() const { return mDelayClick; }

    // Enabled: the component is enabled, its object active, and its box collider (if any)
    // enabled. Setting it switches the collider when there is one, else the component, and
    // shows the normal or disabled state.
    bool isEnabled() const override;
    void SetIsEnabled(bool value) override;

    // The first label on the button's object or below it, inactive ones included, cached until
    // that label is destroyed; null when there is none.
    UILabel* textLabel();

    // The sprite name of the normal state.
    std::string normalSprite();
    void SetNormalSprite(const std::string& value);
    // Changes the target sprite when there is one and `sprite` is given and differs; makes it
    // pixel-perfect when `pixelSnap` is set.
    void SetSprite(const std::string& sprite);
    // The same for a target that shows a 2D sprite: changes it when there is such a target and
    // `sprite` is given and differs; makes it pixel-perfect when `pixelSnap` is set.
    void SetSprite(const std::shared_ptr<Sprite>& sprite);
    // The 2D sprite of the normal state.
    std::shared_ptr<Sprite> normalSprite2D();

    void SetState(State value, bool instant) override;
    void OnPress(bool _on) override;
    void OnDragOver() override;
    void OnDragOut() override;
    virtual void OnClick() override;

    // Empties the hook and the current slot (tests).
    static void ResetForTests();

protected:
    void OnInit() override;
    void OnEnable() override;
    void OnPressAction() override;

    CachedRef<UILabel> m_textLabel;

private:
    // The delegate step of a press: the conditions of step 1, then onPress under the guard.
    void RunPressDelegates();
    UISprite* targetSprite() const;
    UI2DSprite* targetSprite2D() const;

    float clickTime = 0;
    static constexpr float CLICK_DELAY_TIME = 0.3f;
    bool mDelayClick = false;
    std::string mNormalSprite;
    std::shared_ptr<Sprite> mNormalSprite2D;
};
