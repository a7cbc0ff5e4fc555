#pragma once

// Enlarges the texture widget on its object (typically a full-screen background) on screens
// that are relatively wider than the UI's design size, so that it still covers the screen.
//
// Once, when it starts: with screen ratio = screen height / screen width and design ratio = the
// first UI root's manual height / manual width, a screen ratio at or above the design ratio keeps
// the widget's starting size; a smaller one scales both sides by design ratio / screen ratio,
// rounded to the nearest whole unit with halves to even. A screen or design side of 0 or less
// keeps the starting size. Nothing is redone when the screen changes later.
//
//   background->gameObject()->AddComponent<TextureScale>();   // 1280 x 720 -> 1600 x 900 on 2400 x 1080

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"

class UITexture;

class TextureScale : public Engine::MonoBehaviour {
public:
    TextureScale() = default;
    TextureScale(const TextureScale&) = default;

protected:
    void Start() override;

private:
    void OnScaleTexture();

    int heightInit = 1;
    int widthInit = 1;
    Engine::WeakRef<UITexture> tex;
};
