#pragma once

// The engine's animation curve: keys of (time, value) with in- and out-tangents, evaluated by
// cubic Hermite interpolation between neighbouring keys. Before the first key and after the last
// the end values hold. An infinite tangent on either side of a segment makes it a step: the
// segment keeps its first key's value.
//
//   Engine::AnimationCurve press{{0.0f, 1.0f}, {0.08f, 1.1f}, {0.16f, 0.96f}, {0.24f, 1.0f}};
//   float scale = press.Evaluate(0.04f);   // 1.05: halfway, with flat tangents
//
// Keys are kept sorted by time; a key added at a time already held replaces nothing and is
// refused (AddKey returns -1), as the engine does. A plain value type; no shared state.

#include <initializer_list>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Inserts the key in time order and returns its index; -1 when a key has that time already.
    int AddKey(const Keyframe& key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // The curve's value at the time; 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
