/*
 * Drives a tween's factor by the clock. DoUpdate, run from both Start and Update, turns the time
 * passed into a step, applies the style at the ends and passes the factor to Sample, which eases
 * it for the subclass's OnUpdate. Clearing mStarted makes the next update a fresh start with the
 * delay counted anew.
 */
#include "Platform/UIKit/UITweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"

UITweener*& UITweener::current() {
    static UITweener* slot = nullptr;
    return slot;
}

float UITweener::amountPerDelta() const {
    // Duration 0.5 in reverse gives -2 per second.
    const float amount = duration > 0 ? 1.0f / duration : 1000.0f;
    return amount * static_cast<float>(mDirection);
}

void UITweener::SetTweenFactor(float value) { mFactor = std::clamp(value, 0.0f, 1.0f); }

void UITweener::Play(bool forward) {
    mDirection = forward ? 1 : -1;
    SetEnabled(true);
}

void UITweener::Toggle() {
    // At factor 0 it goes forward whatever the direction was, since there is nothing to run back.
    mDirection = mFactor > 0 ? -mDirection : 1;
    SetEnabled(true);
}

void UITweener::ResetToBeginning() {
    mStarted = false;
    mFactor = mDirection < 0 ? 1.0f : 0.0f;
    Sample(mFactor, false);
}

void UITweener::Start() { DoUpdate(); }

void UITweener::Update() { DoUpdate(); }

void UITweener::DoUpdate() {
    const double now = ignoreTimeScale ? Engine::Time::unscaledTime() : Engine::Time::time();
    if (!mStarted) {
        mStarted = true;
        mStartTime = now + delay;
        mLastTime = now;
        Sample(mFactor, false);
        return;
    }
    if (now < mStartTime) {
        mLastTime = now;
        return;
    }
    // Counts only time past the delay: with the start time at 0.3, a frame at 0.5 after one at
    // 0.25 passes 0.2.
    const double passed = std::max(0.0, now - std::max(mLastTime, mStartTime));
    mLastTime = now;
    if (passed <= 0) return;
    mFactor += static_cast<float>(amountPerDelta() * passed);

    if (style == Style::Loop) {
        // Keeps the overshoot: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        if (mFactor > 1 || mFactor < 0) mFactor -= std::floor(mFactor);
    } else if (style == Style::PingPong) {
        if (mFactor > 1) {
            // Reflects the overshoot: 1.25 becomes 0.75, now moving down. floor keeps a step of
            // several spans in range, so 2.25 also gives 0.75.
            mFactor = 1 - (mFactor - std::floor(mFactor));
            mDirection = -mDirection;
        } else if (mFactor < 0) {
            mFactor = -mFactor;
            mFactor -= std::floor(mFactor);
            mDirection = -mDirection;
        }
    }

    const bool finished =
        style == Style::Once && ((mDirection > 0 && mFactor >= 1) || (mDirection < 0 && mFactor <= 0));
    if (!finished) {
        Sample(mFactor, false);
        return;
    }
    mFactor = std::clamp(mFactor, 0.0f, 1.0f);
    Sample(mFactor, true);
    // Disabled before the delegates run, so one that plays the tween again leaves it enabled.
    SetEnabled(false);
    // A destructor empties the slot even if a delegate throws.
    struct ClearCurrent {
        ~ClearCurrent() { UITweener::current() = nullptr; }
    } clear;
    current() = this;
    EventDelegate::Execute(onFinished);
}

void UITweener::Sample(float factor, bool isFinished) {
    constexpr float pi = std::numbers::pi_v<float>;
    float value = std::clamp(factor, 0.0f, 1.0f);
    switch (method) {
        case Method::Linear:
            break;
        case Method::EaseIn:
            value = 1 - std::sin(0.5f * pi * (1 - value));
            if (steeperCurves) value *= value;
            break;
        case Method::EaseOut:
            value = std::sin(0.5f * pi * value);
            if (steeperCurves) value = 1 - (1 - value) * (1 - value);
            break;
        case Method::EaseInOut:
            // Slow at both ends: 0.25 gives about 0.091. The steeper form squares the distance to
            // the nearer end, taking that to about 0.017.
            value = value - std::sin(2 * pi * value) / (2 * pi);
            if (steeperCurves) {
                float v = value * 2 - 1;
                const float sign = v < 0 ? -1.0f : 1.0f;
                v = 1 - std::abs(v);
                v = 1 - v * v;
                value = sign * v * 0.5f + 0.5f;
            }
            break;
    }
    // The curve's result is not clamped, so it may overshoot 0..1.
    if (animationCurve) value = animationCurve(value);
    OnUpdate(value, isFinished);
}

void UITweener::ResetForTests() { current() = nullptr; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UITweener", &UITweener::ResetForTests};

}  // namespace
