/*
 * Works out what a 2D sprite widget shows: its texture, shader, UV rectangle and pixel size. The
 * setters ignore an unchanged value; otherwise they mark the widget as changed and ask for a panel
 * rebuild when its texture or shader may differ.
 */
#include "Platform/UIKit/UI2DSprite.h"

#include <cmath>

#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/Sprite.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UIDrawCall.h"
#include "Platform/UIKit/UIRoot.h"

void UI2DSprite::SetSprite2D(std::shared_ptr<Sprite> value) {
    if (value == mSprite) return;
    // A sprite of another texture goes into another batch.
    const bool newTexture = !mSprite || !value || mSprite->texture() != value->texture();
    // Comes after the comparison, which needs the old sprite. A missing sprite on either side
    // counts as a new texture, because mainTexture() then falls back to the material's.
    mSprite = std::move(value);
    MarkAsChanged();
    if (newTexture) RequestPanelRebuild();
}

std::shared_ptr<Texture> UI2DSprite::mainTexture() const {
    if (mSprite && mSprite->texture()) return mSprite->texture();
    return mMaterial ? mMaterial->mainTexture : nullptr;
}

Engine::Shader* UI2DSprite::shader() const {
    // A material settles the matter: its shader is returned even when null, without trying
    // mShader.
    if (mMaterial) return mMaterial->shader;
    if (mShader != nullptr) return mShader;
    return UIRoot::FindShader(UIDrawCall::kDefaultShaderName);
}

void UI2DSprite::SetShader(Engine::Shader* value) {
    if (value == mShader) return;
    mShader = value;
    MarkAsChanged();
    RequestPanelRebuild();
}

Rect UI2DSprite::uvRect() const {
    const auto texture = mainTexture();
    // Also keeps the divisions below away from a zero size.
    if (!mSprite || !texture || texture->width() <= 0 || texture->height() <= 0) return Rect(0, 0, 1, 1);
    const Rect& r = mSprite->rect();
    const double w = texture->width();
    const double h = texture->height();
    // A 64 by 32 rectangle at (0, 0) in a 128 by 128 texture gives (0, 0, 0.5, 0.25).
    return Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

void UI2DSprite::MakePixelPerfect() {
    if (!mSprite) return;
    const Rect& r = mSprite->rect();
    SetDimensions(static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}
