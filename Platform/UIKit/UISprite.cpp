/*
 * Resolves what a sprite widget draws. The atlas is kept as a pointer plus a weak reference and
 * the sprite as a name, and both are looked up again on each read, so material, texture and size
 * follow the atlas as it is now. A new atlas also asks the panel for a rebuild, since material and
 * texture can come from it.
 */
#include "Platform/UIKit/UISprite.h"

#include <algorithm>

#include "Platform/UIKit/IUIAtlas.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/UIPanel.h"

IUIAtlas* UISprite::atlas() const { return mAtlasLife ? mAtlas : nullptr; }

void UISprite::SetAtlas(IUIAtlas* value) {
    // Compares with atlas(), not mAtlas, so a new atlas at a destroyed one's address is still
    // taken.
    if (value == atlas()) return;
    mAtlas = value;
    mAtlasLife = value != nullptr ? value->atlasObject() : nullptr;
    MarkAsChanged();
    RequestPanelRebuild();
}

void UISprite::SetSpriteName(const std::string& value) {
    if (value == mSpriteName) return;
    mSpriteName = value;
    MarkAsChanged();
}

UISpriteData* UISprite::GetAtlasSprite() const {
    IUIAtlas* a = atlas();
    return a != nullptr && !mSpriteName.empty() ? a->GetSprite(mSpriteName) : nullptr;
}

void UISprite::SetFillAmount(float value) {
    // Clamped before the comparison, so 1.5 on a full sprite changes nothing.
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == mFillAmount) return;
    mFillAmount = value;
    MarkAsChanged();
}

std::shared_ptr<Material> UISprite::material() const {
    // The widget's own material bypasses the gray and bright flags.
    if (mMaterial) return mMaterial;
    IUIAtlas* a = atlas();
    if (a == nullptr) return nullptr;
    if (isGray) return a->spriteMaterialGrayscale();
    if (isBright) return a->spriteMaterialBright();
    return a->spriteMaterial();
}

void UISprite::GrayScale(bool gray) {
    isGray = gray;
    RebuildPanel();
}

void UISprite::Bright(bool bright) {
    isBright = bright;
    RebuildPanel();
}

void UISprite::RebuildPanel() const {
    if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

std::shared_ptr<Texture> UISprite::mainTexture() const {
    const auto mat = material();
    if (mat && mat->mainTexture) return mat->mainTexture;
    IUIAtlas* a = atlas();
    return a != nullptr ? a->texture() : nullptr;
}

void UISprite::MakePixelPerfect() {
    // Sliced and tiled sprites stretch to any size, so only the plain kinds have a natural one.
    if (type != Type::Simple && type != Type::Filled) return;
    if (const UISpriteData* sprite = GetAtlasSprite()) SetDimensions(sprite->width, sprite->height);
}
