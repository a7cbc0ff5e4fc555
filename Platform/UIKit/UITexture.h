#pragma once

// A widget that shows a texture, or the part of it given by its UV rectangle.
//
// Shader read: the material's shader when the widget has a material, else its own shader when
// one is set, else UIRoot::FindShader("Unlit/Transparent Colored"), asked on every read so that
// a shader hook installed later is seen.
//
//   logo->SetUVRect(Rect(0, 0, 1, 0.5));   // the lower half of the texture

#include "Platform/UIKit/Rect.h"
#include "Platform/UIKit/UIWidget.h"

class UITexture : public UIWidget {
public:
    UITexture() = default;
    UITexture(const UITexture&) = default;

    std::shared_ptr<Texture> mainTexture() const override;
    void SetMainTexture(std::shared_ptr<Texture> value);
    Engine::Shader* shader() const override;
    void SetShader(Engine::Shader* value);

    Rect uvRect() const { return mRect; }
    void SetUVRect(const Rect& value);

    // The texture's pixel size times the UV rectangle's size, rounded to whole units.
    void MakePixelPerfect() override;

protected:
    std::shared_ptr<Texture> mTexture;
    Engine::Shader* mShader = nullptr;
    Rect mRect{0, 0, 1, 1};
};
