/*
 * Chooses the texture and shader a texture widget draws with, and gives it a gray look through a
 * private material. Its own texture wins over the material's, while the material's shader wins
 * over its own. The setters for texture, shader and UV rectangle skip equal values.
 */
#include "Platform/UIKit/UITexture.h"

#include <cmath>

#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UIDrawCall.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIRoot.h"

std::shared_ptr<Texture> UITexture::mainTexture() const {
    if (mTexture) return mTexture;
    return mMaterial ? mMaterial->mainTexture : nullptr;
}

void UITexture::SetMainTexture(std::shared_ptr<Texture> value) {
    if (value == mTexture) return;
    mTexture = std::move(value);
    MarkAsChanged();
    RequestPanelRebuild();
}

Engine::Shader* UITexture::shader() const {
    if (mMaterial) return mMaterial->shader;
    if (mShader != nullptr) return mShader;
    return UIRoot::FindShader(UIDrawCall::kDefaultShaderName);
}

void UITexture::SetShader(Engine::Shader* value) {
    if (value == mShader) return;
    mShader = value;
    MarkAsChanged();
    RequestPanelRebuild();
}

void UITexture::SetUVRect(const Rect& value) {
    if (value == mRect) return;
    mRect = value;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
    const auto texture = mainTexture();
    if (!texture) return;
    // abs lets a mirrored rectangle with a negative size still give a positive one: 256 pixels at
    // -0.5 become 128.
    SetDimensions(static_cast<int>(std::lround(texture->width() * std::abs(mRect.width))),
                  static_cast<int>(std::lround(texture->height() * std::abs(mRect.height))));
}

int UITexture::shader_effectAmount() {
    static const int id = Material::PropertyToID("_EffectAmount");
    return id;
}

void UITexture::GrayScale(bool gray) {
    // The material counts as the widget's own only if it is the very object copied earlier.
    const bool ownsCurrent = mMaterial && mMaterial == mOwnMaterial.lock();
    if (!isCustomMat || (mMaterial && !ownsCurrent)) {
        std::shared_ptr<Material> copy;
        if (mMaterial) {
            copy = std::make_shared<Material>(*mMaterial);
        } else if (Engine::Shader* s = shader()) {
            copy = std::make_shared<Material>(s);
        }
        if (copy) {
            // Noted before the move, which can leave copy empty.
            mOwnMaterial = copy;
            SetMaterial(std::move(copy));
        }
        // Set even when no copy could be made, so later calls without a material do not try again.
        isCustomMat = true;
    }
    // With no material the gray flag keeps its old value.
    if (mMaterial) {
        isGray = gray;
        mMaterial->SetFloat(shader_effectAmount(), gray ? 1.0f : 0.0f);
    }
    if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}
