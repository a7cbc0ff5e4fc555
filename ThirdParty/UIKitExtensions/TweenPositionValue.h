#pragma once

// A tween that moves its object by an offset on every sample, where the kit's position tween
// sets a position: the offset interpolated between `from` and `to` is added to the current
// position each time the tweener samples, so the object drifts with a speed that follows the
// tween's curve. Over a full play the object therefore moves by the sum of every sample's
// offset, not by to - from.
//
// The offset applies to the local position, or to the world position with `worldSpace`. On an
// anchored rectangle in local space it goes through UIRect::MoveRect: each component rounded to
// a whole unit, the anchors shifted along, z unused.
//
//   auto* drift = cloud->AddComponent<TweenPositionValue>();
//   drift->to = Engine::Vector3(0, 2, 0);      // up to 2 units per sample at the end
//   drift->duration = 3;
//   drift->PlayForward();
//
// `Begin` makes the kit's plain position tween, as its name on the kit's tweens suggests.

#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/UITweener.h"

class TweenPosition;
class UIRect;

class TweenPositionValue : public UITweener {
public:
    TweenPositionValue() = default;
    TweenPositionValue(const TweenPositionValue&) = default;

    // The offsets at factor 0 and 1.
    Engine::Vector3 from;
    Engine::Vector3 to;
    bool worldSpace = false;

    Engine::Transform* cachedTransform() const { return transform(); }
    // The absolute position: the world one with `worldSpace`, else the local one.
    Engine::Vector3 value() const;
    // Moves the object by `offset`.
    void SetValue(const Engine::Vector3& offset);
    Engine::Vector3 position() const { return value(); }
    void SetPosition(const Engine::Vector3& offset) { SetValue(offset); }

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // Take (or add) the kit's position tween on `go` and begin it from the current position to
    // `pos`; with a duration of 0 or less the object is placed at once and the tween disabled.
    static TweenPosition* Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos);
    static TweenPosition* Begin(Engine::GameObject* go, float duration, Engine::Vector3 pos, bool worldSpace);

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    // Move the object by `from`, respectively `to`.
    void SetCurrentValueToStart() { SetValue(from); }
    void SetCurrentValueToEnd() { SetValue(to); }

    CachedRef<UIRect> mRect;
};
