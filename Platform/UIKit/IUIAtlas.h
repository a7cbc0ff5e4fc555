#pragma once

// What a sprite widget needs from an atlas. The kit has two kinds: the atlas asset
// (UIAtlasAsset, shared by scenes) and the atlas component (UIAtlas, on a scene object). An
// atlas may point at a replacement, which then answers for it (a swap of the whole art set).
//
// Lifetime: both kinds are engine objects. A sprite keeps a weak hold on its atlas and reads it
// as absent once the atlas is destroyed.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UISpriteData.h"

namespace Engine {
class Object;
}
class Material;
class Texture;

class IUIAtlas {
public:
    virtual ~IUIAtlas() = default;

    // The material sprites of this atlas draw with; the replacement's when one is set.
    virtual std::shared_ptr<Material> spriteMaterial() const = 0;
    virtual void SetSpriteMaterial(std::shared_ptr<Material> material) = 0;
    // The gray and the bright look of the sprite material: copies of it made on first read, with
    // "_EffectAmount" 1, respectively "_Intensity" 3. Made once: a later change of the sprite
    // material does not reach them. Null while the atlas has no sprite material. Writing them
    // changes nothing.
    virtual std::shared_ptr<Material> spriteMaterialGrayscale() = 0;
    virtual void SetSpriteMaterialGrayscale(std::shared_ptr<Material> material) = 0;
    virtual std::shared_ptr<Material> spriteMaterialBright() = 0;
    virtual void SetSpriteMaterialBright(std::shared_ptr<Material> material) = 0;
    virtual std::shared_ptr<Texture> texture() const = 0;
    virtual std::vector<UISpriteData>& spriteList() = 0;
    // The sprite of that exact name, or null (the replacement's when one is set).
    virtual UISpriteData* GetSprite(const std::string& name) = 0;
    virtual IUIAtlas* replacement() const = 0;
    virtual void SetReplacement(IUIAtlas* atlas) = 0;
    // The engine object behind the atlas, for lifetime checks.
    virtual Engine::Object* atlasObject() = 0;
};
