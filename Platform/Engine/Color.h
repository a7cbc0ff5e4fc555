#pragma once

// An RGBA colour with float channels, 1 meaning full intensity, as the engine's renderers take
// it. Channels are never clamped: a caller may store values outside 0..1 and reads them back
// unchanged (the boot splash fades with alphas that start above 1 and end just below 0); the
// renderer decides how to show them.
//
//   Engine::Color tint = Engine::Color::white();
//   tint.a = 1.25f;
//   renderer->SetColor(tint);

namespace Engine {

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

}  // namespace Engine
