/*
 * Fades a rectangle's alpha, finding the rectangle on first use and keeping it in mRect. While
 * none is found, each access looks again, so one added later is still picked up.
 */
#include "Platform/UIKit/TweenAlpha.h"

#include "Platform/UIKit/UIRect.h"

UIRect* TweenAlpha::rect() const {
    if (!mRect) mRect = GetComponent<UIRect>();
    return mRect.get();
}

float TweenAlpha::value() const {
    const UIRect* r = rect();
    return r != nullptr ? r->alpha() : 1.0f;
}

void TweenAlpha::SetValue(float v) {
    if (UIRect* r = rect()) r->SetAlpha(v);
}

TweenAlpha* TweenAlpha::Begin(Engine::GameObject* go, float duration, float alpha, float delay) {
    TweenAlpha* tween = UITweener::Begin<TweenAlpha>(go, duration, delay);
    // Read before any sampling, which would overwrite the current alpha.
    tween->from = tween->value();
    tween->to = alpha;
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->SetEnabled(false);
    }
    return tween;
}
