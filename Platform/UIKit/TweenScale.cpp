/*
 * Starts a scale tween from the object's current scale, or jumps to the final scale when the
 * duration is not positive.
 */
#include "Platform/UIKit/TweenScale.h"

TweenScale* TweenScale::Begin(Engine::GameObject* go, float duration, Engine::Vector3 scale) {
    TweenScale* tween = UITweener::Begin<TweenScale>(go, duration);
    tween->from = tween->value();
    tween->to = scale;
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->SetEnabled(false);
    }
    return tween;
}
