#pragma once

// An axis-aligned rectangle given by its corner (x, y) and its size. The texture widget keeps its
// UV rectangle in one, in UV units where (0, 0, 1, 1) is the whole texture and y counts up from
// the texture's bottom edge.

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rect() = default;
    constexpr Rect(double x_, double y_, double width_, double height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr bool operator==(const Rect&) const = default;
};
