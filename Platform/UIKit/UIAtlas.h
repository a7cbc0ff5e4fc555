#pragma once

// The atlas component kind: the same as UIAtlasAsset, kept on a scene object (older scenes
// carry their atlases this way).

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/IUIAtlas.h"

class UIAtlas final : public Engine::MonoBehaviour, public IUIAtlas {
public:
    UIAtlas() = default;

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
