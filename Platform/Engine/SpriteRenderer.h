#pragma once

// The engine's sprite renderer: draws one named sprite on its object, tinted by a colour.
// The colour is stored exactly as set, alpha included (no clamping to 0..1), so code that fades
// a sprite by writing a remaining time as alpha reads back what it wrote.
//
//   auto* logo = Engine::GameObject::Create("Logo")->AddComponent<Engine::SpriteRenderer>();
//   logo->SetColor(Engine::Color(1, 1, 1, 0.5f));
//
// Main thread only, like every component.

#include <string>

#include "Platform/Engine/Color.h"
#include "Platform/Engine/Component.h"

namespace Engine {

class SpriteRenderer final : public Component {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& other) = default;

    // White and fully opaque until set.
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }

    // The name of the sprite asset shown; empty shows nothing.
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }

private:
    Color color_ = Color::white();
    std::string sprite_;
};

}  // namespace Engine
