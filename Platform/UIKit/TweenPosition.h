#pragma once

// Tweens an object's position from `from` to `to`: local by default, world with `worldSpace`.
// On an anchored rectangle in local space the move goes through UIRect::MoveRect (whole units,
// anchors shifted along) instead of setting the position.
//
//   TweenPosition::Begin(go, 0.3f, Engine::Vector3(0, 40, 0));

#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/UITweener.h"

class UIRect;

class TweenPosition : public UITweener {
public:
    TweenPosition() = default;
    TweenPosition(const TweenPosition&) = default;

    Engine::Vector3 from;
    Engine::Vector3 to;
    bool worldSpace = false;

    Engine::Transform* cachedTransform() const { return transform(); }
    // The world position with `worldSpace`, else the local one.
    Engine::Vector3 value() const;
    void SetValue(const Engine::Vector3& value);

    // Begins the tween on `go` from its current position to `pos`; with a duration of 0 or less
    // it is placed at `pos` at once and the tween is left disabled.
    static TweenPosition* Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos);
    static TweenPosition* Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos, bool worldSpace);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    CachedRef<UIRect> mRect;
};
