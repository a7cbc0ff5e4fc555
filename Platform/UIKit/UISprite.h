#pragma once

// A widget that shows one sprite of an atlas. It draws with its own material when it has one,
// else with its atlas's material: the gray one while GrayScale(true) is in force, else the
// bright one while Bright(true) is, else the sprite material (gray wins over bright).
//
//   sprite->SetAtlas(atlas.get());
//   sprite->SetSpriteName("button_gray");
//   sprite->MakePixelPerfect();          // the sprite's pixel size (Simple and Filled sprites)

#include <string>

#include "Platform/UIKit/UIWidget.h"

class IUIAtlas;
struct UISpriteData;

class UISprite : public UIWidget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    UISprite() = default;
    UISprite(const UISprite&) = default;

    // Null once the atlas was destroyed.
    IUIAtlas* atlas() const;
    void SetAtlas(IUIAtlas* value);

    const std::string& spriteName() const { return mSpriteName; }
    void SetSpriteName(const std::string& value);
    // The atlas's sprite of that name, or null.
    UISpriteData* GetAtlasSprite() const;
    bool isValid() const { return GetAtlasSprite() != nullptr; }

    Type type = Type::Simple;
    // How much of a Filled sprite shows, 0 to 1.
    float fillAmount() const { return mFillAmount; }
    void SetFillAmount(float value);

    std::shared_ptr<Material> material() const override;

    // Draws the sprite with the atlas's gray (or bright) material; the panel rebuilds its draw
    // calls at once.
    void GrayScale(bool gray);
    void Bright(bool bright);
    bool IsGrayScale() const { return isGray; }
    bool IsBright() const { return isBright; }
    std::shared_ptr<Texture> mainTexture() const override;

    void MakePixelPerfect() override;

private:
    IUIAtlas* mAtlas = nullptr;
    Engine::WeakRef<Engine::Object> mAtlasLife;
    std::string mSpriteName;
    float mFillAmount = 1;
    bool isGray = false;
    bool isBright = false;

    void RebuildPanel() const;
};
