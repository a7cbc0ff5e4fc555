#pragma once

// The atlas asset kind: an engine asset holding sprites, their material and an optional
// replacement. Create it with std::make_shared and keep it where the scene's assets live.
//
//   auto atlas = std::make_shared<UIAtlasAsset>("Common");
//   atlas->SetSpriteMaterial(std::make_shared<Material>(shader));
//   atlas->spriteList().push_back({"button_blue", 0, 0, 120, 40});

#include "Platform/Engine/Resources.h"
#include "Platform/UIKit/IUIAtlas.h"

class UIAtlasAsset final : public Engine::Asset, public IUIAtlas {
public:
    explicit UIAtlasAsset(std::string name) : Engine::Asset(std::move(name)) {}

    std::shared_ptr<Material> spriteMaterial() const override;
    void SetSpriteMaterial(std::shared_ptr<Material> material) override { mMaterial = std::move(material); }
    std::shared_ptr<Texture> texture() const override;
    std::vector<UISpriteData>& spriteList() override { return mSprites; }
    UISpriteData* GetSprite(const std::string& name) override;
    IUIAtlas* replacement() const override;
    void SetReplacement(IUIAtlas* atlas) override;
    Engine::Object* atlasObject() override { return this; }

private:
    std::shared_ptr<Material> mMaterial;
    std::vector<UISpriteData> mSprites;
    IUIAtlas* mReplacement = nullptr;
    Engine::WeakRef<Engine::Object> mReplacementLife;
};
