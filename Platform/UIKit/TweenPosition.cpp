/*
 * Moves an object by blending two positions and sending each result through SetValue, which either
 * places the transform or shifts an anchored rectangle. The rectangle is looked up in Awake and
 * kept from then on.
 */
#include "Platform/UIKit/TweenPosition.h"

#include "Platform/UIKit/UIRect.h"

void TweenPosition::Awake() { mRect = GetComponent<UIRect>(); }

Engine::Vector3 TweenPosition::value() const {
    return worldSpace ? transform()->position() : transform()->localPosition();
}

void TweenPosition::SetValue(const Engine::Vector3& v) {
    UIRect* rect = mRect.get();
    if (rect == nullptr || !rect->isAnchored() || worldSpace) {
        if (worldSpace) {
            transform()->SetPosition(v);
        } else {
            transform()->SetLocalPosition(v);
        }
        return;
    }
    // MoveRect takes a shift, not a destination: going from local x 10 to 25 passes 15. The z
    // difference is not passed on.
    const Engine::Vector3 delta = v - transform()->localPosition();
    rect->MoveRect(delta.x, delta.y);
}

// With from.x 0, to.x 40 and factor 0.25 this gives 10; a factor above 1 would overshoot `to`.
void TweenPosition::OnUpdate(float factor, bool) { SetValue(from * (1.0 - factor) + to * factor); }

TweenPosition* TweenPosition::Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos) {
    TweenPosition* tween = UITweener::Begin<TweenPosition>(go, duration);
    tween->from = tween->value();
    tween->to = pos;
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->SetEnabled(false);
    }
    return tween;
}

TweenPosition* TweenPosition::Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos,
                                    bool worldSpace) {
    TweenPosition* tween = UITweener::Begin<TweenPosition>(go, duration);
    // Must be set before value() is read, since it decides which space `from` is measured in.
    tween->worldSpace = worldSpace;
    tween->from = tween->value();
    tween->to = pos;
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->SetEnabled(false);
    }
    return tween;
}
