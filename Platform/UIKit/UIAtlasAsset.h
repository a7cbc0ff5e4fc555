#pragma once

// The atlas asset kind: an engine asset holding sprites, their material and an optional
// replacement. Create it with std::make_shared and keep it where the scene's assets live.
//
//   auto atlas = std::make_shared<UIAtlasAsset>("Common");
//   atlas->SetSpriteMaterial(std::make_shared<Material>(shader));
//   atlas->spriteList().push_back({"button_blue", 0, 0, 120, 40});

#include "Platform/Engine/Resources.h"
#include "Platform/UIKit/UIAtlasContents.h"

class UIAtlasAsset final : public Engine::Asset, public UIAtlasContents {
public:
    explicit UIAtlasAsset(std::string name) : Engine::Asset(std::move(name)) {}

    Engine::Object* atlasObject() override { return this; }
};
