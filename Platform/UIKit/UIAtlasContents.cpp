/*
 * Holds an atlas's contents and follows the replacement link for material, texture and sprite
 * look-ups. The gray and bright materials are copies made on first request from whatever
 * spriteMaterial() returns then, and are kept afterwards.
 */
#include "Platform/UIKit/UIAtlasContents.h"

#include "Platform/UIKit/Material.h"

IUIAtlas* UIAtlasContents::replacement() const { return mReplacementLife ? mReplacement : nullptr; }

void UIAtlasContents::SetReplacement(IUIAtlas* atlas) {
    // If A is already replaced by B, then B.SetReplacement(A) walks from A to B, meets itself and
    // returns, leaving B's earlier link unchanged.
    for (IUIAtlas* a = atlas; a != nullptr; a = a->replacement()) {
        if (a == this) return;
    }
    mReplacement = atlas;
    // Watches the engine object that carries the atlas; passing null clears the link.
    mReplacementLife = atlas != nullptr ? atlas->atlasObject() : nullptr;
}

std::shared_ptr<Material> UIAtlasContents::spriteMaterial() const {
    if (IUIAtlas* r = replacement()) return r->spriteMaterial();
    return mMaterial;
}

std::shared_ptr<Material> UIAtlasContents::spriteMaterialGrayscale() {
    if (!materialGray) {
        const auto source = spriteMaterial();
        // Nothing is cached here, so a later call tries again once a material exists.
        if (!source) return nullptr;
        // A copy, because setting the property on the shared material would gray every user of it.
        materialGray = std::make_shared<Material>(*source);
        materialGray->SetFloat("_EffectAmount", 1);
    }
    return materialGray;
}

std::shared_ptr<Material> UIAtlasContents::spriteMaterialBright() {
    if (!materialBright) {
        const auto source = spriteMaterial();
        if (!source) return nullptr;
        materialBright = std::make_shared<Material>(*source);
        // Set on the copy only, so the normal material keeps its own intensity.
        materialBright->SetFloat("_Intensity", 3);
    }
    return materialBright;
}

std::shared_ptr<Texture> UIAtlasContents::texture() const {
    if (IUIAtlas* r = replacement()) return r->texture();
    return mMaterial ? mMaterial->mainTexture : nullptr;
}

UISpriteData* UIAtlasContents::GetSprite(const std::string& name) {
    if (IUIAtlas* r = replacement()) return r->GetSprite(name);
    for (UISpriteData& sprite : mSprites) {
        if (sprite.name == name) return &sprite;
    }
    return nullptr;
}
