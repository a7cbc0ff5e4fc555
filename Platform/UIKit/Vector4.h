#pragma once

// Four doubles. The kit stores a panel's clip region in one: x and y are the region's centre in
// the panel's local space, z and w its width and height.

struct Vector4 {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};
