#pragma once

// Tweens the alpha of the rectangle (widget or panel) on the object from `from` to `to`. An
// object without a rectangle is left alone.

#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/UITweener.h"

class UIRect;

class TweenAlpha : public UITweener {
public:
    TweenAlpha() = default;
    TweenAlpha(const TweenAlpha&) = default;

    float from = 1;
    float to = 1;

    // 1 without a rectangle.
    float value() const;
    void SetValue(float v);

    // Begins the tween on `go` from its current alpha to `alpha`; with a duration of 0 or less the
    // alpha is set at once and the tween is left disabled.
    static TweenAlpha* Begin(Engine::GameObject* go, float duration, float alpha, float delay = 0);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

protected:
    void OnUpdate(float factor, bool) override { SetValue(from + (to - from) * factor); }

private:
    UIRect* rect() const;
    mutable CachedRef<UIRect> mRect;
};
