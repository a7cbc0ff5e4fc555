#pragma once

// Base of the value tweens (position, scale, alpha, ...): moves a factor from 0 to 1 over
// `duration` seconds and hands each sample, eased, to the subclass's OnUpdate.
//
// Sampling schedule. A tween (re)starts when it is begun (Begin), reset (ResetToBeginning) or
// added; its first update after that only starts it: it notes the start time (now + delay) and
// samples the current factor without advancing. Every later update advances the factor by
// amountPerDelta (1 / duration, signed by the direction; 1000 when duration <= 0) times the time
// passed since the later of the previous update and the start time, and samples it; an update in
// which no such time passed samples nothing. Time is the unscaled clock when `ignoreTimeScale`
// (the default), else the scaled one. Start and Update both run the update, so the Update of the
// start frame finds no time passed and does nothing.
//
// Frame by frame, for duration 1 s, delay 0, style Once, playing forward, 0.25 s frames:
//
//   frame | what runs                       | factor | OnUpdate(value, isFinished)
//   ------+---------------------------------+--------+-----------------------------
//     0   | Begin (or Play on a new tween)  |   0    | -
//     1   | Start, Update: the tween starts |   0    | (0, false)
//     2   | Update                          |  0.25  | (0.25, false)
//     3   | Update                          |  0.5   | (0.5, false)
//     4   | Update                          |  0.75  | (0.75, false)
//     5   | Update: factor reaches 1        |   1    | (1, true), then the tween disables
//         |                                 |        | itself and runs onFinished
//
// With delay d the updates up to the frame whose time reaches start + d sample nothing; the
// first frame past it advances only by the time past start + d. Styles: Once ends at 1 (or at 0
// playing in reverse); Loop wraps the factor back into 0..1 and goes on; PingPong reflects it at
// either end and turns the direction round. A factor is eased (Method, then `animationCurve`)
// before OnUpdate sees it; Linear without a curve passes it unchanged.
//
//   auto* tween = TweenAlpha::Begin(go, 0.5f, 0.0f);
//   EventDelegate::Add(tween->onFinished, EventDelegate([go] { go->SetActive(false); }, true));

#include <functional>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/EventDelegate.h"

class UITweener : public Engine::MonoBehaviour {
public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut };
    enum class Style { Once, Loop, PingPong };

    // The tween whose onFinished delegates are running.
    static UITweener*& current();
    // Empties the current slot (tests).
    static void ResetForTests();

    Method method = Method::Linear;
    Style style = Style::Once;
    // Applied to the eased factor; empty means unchanged.
    std::function<float(float)> animationCurve;
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    bool steeperCurves = false;
    int tweenGroup = 0;
    std::vector<EventDelegate> onFinished;

    float amountPerDelta() const;
    float tweenFactor() const { return mFactor; }
    void SetTweenFactor(float value);
    // +1 playing forward, -1 in reverse.
    int direction() const { return mDirection; }

    // Sets the direction and enables the tween; the next update goes on from the current factor.
    virtual void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Turns the direction round and enables the tween.
    void Toggle();
    // Back to the start of the current direction, sampled at once; the next update restarts.
    void ResetToBeginning();
    // Eases the factor and hands it to OnUpdate.
    void Sample(float factor, bool isFinished);

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    // Takes (or adds) the tween of type T on the object and restarts it from factor 0 forward,
    // style Once, with this duration and delay.
    template <class T>
    static T* Begin(Engine::GameObject* go, float duration, float delay = 0);

protected:
    UITweener() = default;
    UITweener(const UITweener&) = default;

    virtual void OnUpdate(float factor, bool isFinished) = 0;

    void Start() override;
    void Update() override;
    void DoUpdate();

    bool mStarted = false;
    double mStartTime = 0;
    double mLastTime = 0;
    float mFactor = 0;
    int mDirection = 1;
};

template <class T>
T* UITweener::Begin(Engine::GameObject* go, float duration, float delay) {
    T* tween = go->GetComponent<T>();
    if (tween == nullptr) tween = go->AddComponent<T>();
    tween->mStarted = false;
    tween->mFactor = 0;
    tween->mDirection = 1;
    tween->duration = duration;
    tween->delay = delay;
    tween->style = Style::Once;
    tween->SetEnabled(true);
    return tween;
}
