#pragma once

// Scrolls the UV rectangle of the texture widget on its object, for moving backgrounds: each
// frame the rectangle's corner moves by `animRate` times the scaled frame time and keeps only
// its fraction, so the offset stays within (-1, 1) and keeps its sign. The size of the
// rectangle does not change. Without a texture widget on its object it does nothing.
//
//   flow->animRate = {0.1, 0};   // a tenth of the texture per second, to the right

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Vector3.h"

class UITexture;

class UITextureFlow : public Engine::MonoBehaviour {
public:
    UITextureFlow() = default;
    UITextureFlow(const UITextureFlow&) = default;

    // UV offset per second; 1 is one whole texture.
    Engine::Vector2 animRate{1, 1};

protected:
    void Start() override;
    void Update() override;

private:
    Engine::WeakRef<UITexture> tex;
};
