#pragma once

// The atlas component kind: the same as UIAtlasAsset, kept on a scene object (older scenes
// carry their atlases this way).

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/UIAtlasContents.h"

class UIAtlas final : public Engine::MonoBehaviour, public UIAtlasContents {
public:
    UIAtlas() = default;

    Engine::Object* atlasObject() override { return this; }
};
