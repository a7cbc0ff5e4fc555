/*
 * Keeps keyframes in time order and samples the curve between them: the constructor feeds AddKey,
 * and the binary searches in AddKey and Evaluate both depend on that order.
 */
#include "Platform/Engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& key : keys) AddKey(key);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (at != keys_.end() && at->time == key.time) return -1;
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN compares false everywhere; it gets the first value rather than a NaN scale.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The two end checks leave only times strictly inside the curve, so there is a key on each
    // side. With keys at 0 and 0.08, time 0.04 gives u = 0.5.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Cannot be zero, since AddKey refuses equal times. It also scales the tangents below, because
    // u runs over 0..1 rather than seconds.
    const float dt = b.time - a.time;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float u = (time - a.time) / dt;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace Engine
