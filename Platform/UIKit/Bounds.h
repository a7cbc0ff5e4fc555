#pragma once

// An axis-aligned box given by its minimum and maximum corners. The scroll view measures its
// content with one, in the view's local space.

#include <algorithm>

#include "Platform/Engine/Vector3.h"

struct Bounds {
    Engine::Vector3 min;
    Engine::Vector3 max;

    constexpr Bounds() = default;
    constexpr Bounds(const Engine::Vector3& min_, const Engine::Vector3& max_) : min(min_), max(max_) {}

    Engine::Vector3 center() const { return (min + max) * 0.5; }
    Engine::Vector3 size() const { return max - min; }

    // Grows the box so that it holds the point.
    void Encapsulate(const Engine::Vector3& point) {
        min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
        max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
    }

    constexpr bool operator==(const Bounds&) const = default;
};
