#pragma once

// Tweens an object's local scale from `from` to `to`.

#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/UITweener.h"

class TweenScale : public UITweener {
public:
    TweenScale() = default;
    TweenScale(const TweenScale&) = default;

    Engine::Vector3 from = Engine::Vector3::one();
    Engine::Vector3 to = Engine::Vector3::one();

    Engine::Vector3 value() const { return transform()->localScale(); }
    void SetValue(const Engine::Vector3& v) { transform()->SetLocalScale(v); }

    // Begins the tween on `go` from its current scale to `scale`; with a duration of 0 or less
    // the scale is set at once and the tween is left disabled.
    static TweenScale* Begin(Engine::GameObject* go, float duration, Engine::Vector3 scale);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

protected:
    void OnUpdate(float factor, bool) override { SetValue(from * (1.0 - factor) + to * factor); }
};
