#pragma once

// A widget that shows a texture, or the part of it given by its UV rectangle.
//
// Shader read: the material's shader when the widget has a material, else its own shader when
// one is set, else UIRoot::FindShader("Unlit/Transparent Colored"), asked on every read so that
// a shader hook installed later is seen.
//
// Gray look (GrayScale): the widget draws with a material of its own, copied once from its
// material (or made from its shader), whose "_EffectAmount" is 1 while gray and 0 otherwise. A
// material another widget may share is never changed: when the current material is not the copy
// the widget made, it is copied again. Without a material and a shader nothing is made, and the
// widget never tries again.
//
//   logo->SetUVRect(Rect(0, 0, 1, 0.5));   // the lower half of the texture
//   lockedIcon->GrayScale(true);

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

    // The id of the shader property "_EffectAmount", looked up on first use.
    static int shader_effectAmount();
    void GrayScale(bool gray);
    bool IsGrayScale() const { return isGray; }
    // Whether the widget has made (or given up making) a material of its own.
    bool hasCustomMaterial() const { return isCustomMat; }

protected:
    std::shared_ptr<Texture> mTexture;
    Engine::Shader* mShader = nullptr;
    Rect mRect{0, 0, 1, 1};

private:
    bool isCustomMat = false;
    bool isGray = false;
    // The copy this widget made, so that a shared material set later is copied too, never changed.
    std::weak_ptr<Material> mOwnMaterial;
};
