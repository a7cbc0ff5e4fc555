/*
 * Serves the material, texture and sprites of an atlas, letting a live replacement answer in its
 * place. When the replacement is destroyed or cleared, the atlas's own contents show through
 * again, since they are never overwritten by the link.
 */
#include "Platform/UIKit/UIAtlasAsset.h"

#include "Platform/UIKit/Material.h"

IUIAtlas* UIAtlasAsset::replacement() const { return mReplacementLife ? mReplacement : nullptr; }

void UIAtlasAsset::SetReplacement(IUIAtlas* atlas) {
    // An atlas that would end up replacing itself is refused, so look-ups cannot loop.
    for (IUIAtlas* a = atlas; a != nullptr; a = a->replacement()) {
        if (a == this) return;
    }
    mReplacement = atlas;
    // Stored along with the pointer so that replacement() can tell whether the target still
    // exists.
    mReplacementLife = atlas != nullptr ? atlas->atlasObject() : nullptr;
}

std::shared_ptr<Material> UIAtlasAsset::spriteMaterial() const {
    if (IUIAtlas* r = replacement()) return r->spriteMaterial();
    return mMaterial;
}

std::shared_ptr<Texture> UIAtlasAsset::texture() const {
    if (IUIAtlas* r = replacement()) return r->texture();
    return mMaterial ? mMaterial->mainTexture : nullptr;
}

UISpriteData* UIAtlasAsset::GetSprite(const std::string& name) {
    if (IUIAtlas* r = replacement()) return r->GetSprite(name);
    for (UISpriteData& sprite : mSprites) {
        // Points into the sprite list, so adding or removing sprites can invalidate it. The first
        // of several equal names wins.
        if (sprite.name == name) return &sprite;
    }
    return nullptr;
}
