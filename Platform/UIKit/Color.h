#pragma once

// An RGBA colour with float channels, 1 meaning full intensity. The kit tints widgets with it;
// alpha is the widget's opacity. Channels are not clamped, so a caller may carry values above 1
// (the boot splash writes alphas above 1 on purpose).
//
//   Color effect(95 / 255.f, 164 / 255.f, 160 / 255.f, 1);
//   label->SetEffectColor(effect);

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr bool operator==(const Color&) const = default;
};
