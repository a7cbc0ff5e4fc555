#pragma once

// A widget that shows one 2D sprite asset (a rectangle of a texture) rather than a sprite of an
// atlas.
//
// Shader read: the material's shader when the widget has a material, else its own shader when
// one is set, else UIRoot::FindShader("Unlit/Transparent Colored"), asked on every read so that
// a shader hook installed later is seen.
//
//   icon->SetSprite2D(sprite);
//   icon->MakePixelPerfect();          // the sprite's rectangle in pixels

#include <memory>

#include "Platform/UIKit/Rect.h"
#include "Platform/UIKit/UIWidget.h"

class Sprite;

class UI2DSprite : public UIWidget {
public:
    UI2DSprite() = default;
    UI2DSprite(const UI2DSprite&) = default;

    const std::shared_ptr<Sprite>& sprite2D() const { return mSprite; }
    void SetSprite2D(std::shared_ptr<Sprite> value);

    // The sprite's texture, else the material's.
    std::shared_ptr<Texture> mainTexture() const override;
    Engine::Shader* shader() const override;
    void SetShader(Engine::Shader* value);

    // The sprite's rectangle in UV units of its texture; the whole texture without a sprite.
    Rect uvRect() const;

    // The sprite's rectangle in pixels, rounded to whole units.
    void MakePixelPerfect() override;

private:
    std::shared_ptr<Sprite> mSprite;
    Engine::Shader* mShader = nullptr;
};
