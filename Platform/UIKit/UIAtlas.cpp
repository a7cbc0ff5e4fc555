/*
 * Answers look-ups from the atlas's own material and sprites, or passes them to a replacement
 * while that one is alive. Each replacement may pass the request on in turn, so the last atlas in
 * the chain answers.
 */
#include "Platform/UIKit/UIAtlas.h"

#include "Platform/UIKit/Material.h"

// mReplacement is a plain pointer, so the weak reference is tested first and a destroyed
// replacement reads as null.
IUIAtlas* UIAtlas::replacement() const { return mReplacementLife ? mReplacement : nullptr; }

void UIAtlas::SetReplacement(IUIAtlas* atlas) {
    // An atlas that would end up replacing itself is refused, so look-ups cannot loop.
    for (IUIAtlas* a = atlas; a != nullptr; a = a->replacement()) {
        if (a == this) return;
    }
    mReplacement = atlas;
    mReplacementLife = atlas != nullptr ? atlas->atlasObject() : nullptr;
}

std::shared_ptr<Material> UIAtlas::spriteMaterial() const {
    if (IUIAtlas* r = replacement()) return r->spriteMaterial();
    return mMaterial;
}

std::shared_ptr<Texture> UIAtlas::texture() const {
    if (IUIAtlas* r = replacement()) return r->texture();
    return mMaterial ? mMaterial->mainTexture : nullptr;
}

UISpriteData* UIAtlas::GetSprite(const std::string& name) {
    if (IUIAtlas* r = replacement()) return r->GetSprite(name);
    for (UISpriteData& sprite : mSprites) {
        if (sprite.name == name) return &sprite;
    }
    // Reached when no name matches, so callers must expect null.
    return nullptr;
}
