#pragma once

// The part both atlas kinds share: the sprite material, the sprite list and the replacement
// link. UIAtlas (a component) and UIAtlasAsset (an asset) add only the engine object that
// carries the atlas.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/UIKit/IUIAtlas.h"

class UIAtlasContents : public IUIAtlas {
public:
    std::shared_ptr<Material> spriteMaterial() const override;
    void SetSpriteMaterial(std::shared_ptr<Material> material) override { mMaterial = std::move(material); }
    std::shared_ptr<Material> spriteMaterialGrayscale() override;
    void SetSpriteMaterialGrayscale(std::shared_ptr<Material>) override {}
    std::shared_ptr<Material> spriteMaterialBright() override;
    void SetSpriteMaterialBright(std::shared_ptr<Material>) override {}
    std::shared_ptr<Texture> texture() const override;
    std::vector<UISpriteData>& spriteList() override { return mSprites; }
    UISpriteData* GetSprite(const std::string& name) override;
    IUIAtlas* replacement() const override;
    // An atlas that would end up replacing itself is refused, so look-ups cannot loop.
    void SetReplacement(IUIAtlas* atlas) override;

private:
    std::shared_ptr<Material> mMaterial;
    std::shared_ptr<Material> materialGray;
    std::shared_ptr<Material> materialBright;
    std::vector<UISpriteData> mSprites;
    IUIAtlas* mReplacement = nullptr;
    Engine::WeakRef<Engine::Object> mReplacementLife;
};
