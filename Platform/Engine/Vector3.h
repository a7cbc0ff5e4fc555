#pragma once

// A plain 3-component vector with the arithmetic the scene model and the UI kit use.

#include <cmath>

namespace Engine {

struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(double x_, double y_, double z_ = 0) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    constexpr bool operator==(const Vector3&) const = default;

    // Component-wise product and quotient (scales compose this way; division by a zero
    // component yields zero rather than infinity so a collapsed parent never poisons children).
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 InverseScale(const Vector3& a, const Vector3& b) {
        return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0, b.z != 0 ? a.z / b.z : 0};
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, double t) { return a + (b - a) * t; }
    double magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector2 {
    double x = 0;
    double y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(double x_, double y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(double s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
};

}  // namespace Engine
