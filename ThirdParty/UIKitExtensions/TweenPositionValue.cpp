/*
 * Each sample blends the two offsets by the tween's factor and passes the result to SetValue,
 * which adds it to wherever the object is now. Reading goes through value(), which returns a
 * position, so it does not give back what SetValue was passed.
 */
#include "ThirdParty/UIKitExtensions/TweenPositionValue.h"

#include "Platform/UIKit/TweenPosition.h"
#include "Platform/UIKit/UIRect.h"

void TweenPositionValue::Awake() { mRect = GetComponent<UIRect>(); }

Engine::Vector3 TweenPositionValue::value() const {
    return worldSpace ? transform()->position() : transform()->localPosition();
}

void TweenPositionValue::SetValue(const Engine::Vector3& offset) {
    UIRect* rect = mRect.get();
    if (rect == nullptr || !rect->isAnchored() || worldSpace) {
        if (worldSpace) {
            transform()->SetPosition(transform()->position() + offset);
        } else {
            transform()->SetLocalPosition(transform()->localPosition() + offset);
        }
        return;
    }
    rect->MoveRect(offset.x, offset.y);
}

// From (0, 0, 0) to (0, 2, 0), factor 0.25 adds 0.5 to y in this sample, so more samples mean a
// longer way.
void TweenPositionValue::OnUpdate(float factor, bool) { SetValue(from * (1.0 - factor) + to * factor); }

TweenPosition* TweenPositionValue::Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos) {
    return TweenPosition::Begin(go, duration, pos);
}

TweenPosition* TweenPositionValue::Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos,
                                         bool worldSpace) {
    return TweenPosition::Begin(go, duration, pos, worldSpace);
}
