/*
 * Chooses the shader for a batch of widgets and builds the material that carries it.
 * CreateMaterial takes a shader name from the base material, else from the batch's shader, else
 * the default; FindClipShader normalises it and tries the candidates in order. Clipping and
 * clipCount are read at that moment, so set them before CreateMaterial and call it again after
 * changing them.
 */
#include "Platform/UIKit/UIDrawCall.h"

#include <string_view>

#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/UIRoot.h"

namespace {

bool StripSuffix(std::string& name, std::string_view suffix) {
    // The length test must come first: for a shorter name the unsigned subtraction would wrap
    // around.
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    name.erase(name.size() - suffix.size());
    return true;
}

}  // namespace

std::string UIDrawCall::NormalizeShaderName(std::string name) {
    constexpr std::string_view hidden = "Hidden/";
    if (name.compare(0, hidden.size(), hidden) == 0) name.erase(0, hidden.size());
    for (std::string_view suffix : {" (SoftClip)", " (TextureClip)", " (AlphaClip)", " 1", " 2", " 3"}) {
        // At most one suffix is removed: "Hidden/Unlit/Text 1" gives "Unlit/Text", but "Unlit/Text
        // 1 (SoftClip)" gives "Unlit/Text 1".
        if (StripSuffix(name, suffix)) break;
    }
    return name;
}

std::vector<std::string> UIDrawCall::ShaderCandidates(const std::string& n, Clipping clipping,
                                                      int clipCount) {
    std::vector<std::string> names;
    // A texture mask takes precedence, and clipCount is then ignored.
    if (clipping == Clipping::TextureMask) {
        names.push_back("Hidden/" + n + " (TextureClip)");
    } else if (clipCount > 0) {
        const std::string count = std::to_string(clipCount);
        names.push_back("Hidden/" + n + " " + count);
        names.push_back(n + " " + count);
        if (clipCount == 1) names.push_back(n + " (SoftClip)");
    } else {
        names.push_back(n);
    }
    names.push_back(kDefaultShaderName);
    return names;
}

Engine::Shader* UIDrawCall::FindClipShader(const std::string& shaderName, Clipping clipping, int clipCount) {
    for (const std::string& candidate :
         ShaderCandidates(NormalizeShaderName(shaderName), clipping, clipCount)) {
        if (Engine::Shader* found = UIRoot::FindShader(candidate)) return found;
    }
    return nullptr;
}

UIDrawCall::UIDrawCall(std::shared_ptr<Material> baseMaterial, std::shared_ptr<Texture> texture,
                       Engine::Shader* shader)
    : mBaseMaterial(std::move(baseMaterial)), mTexture(std::move(texture)), mShader(shader) {}

bool UIDrawCall::Accepts(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture,
                         Engine::Shader* shader) const {
    // Compares pointers, so two separate materials with equal contents do not share a batch.
    return material == mBaseMaterial && texture == mTexture && shader == mShader;
}

void UIDrawCall::CreateMaterial() {
    Engine::Shader* source =
        mBaseMaterial && mBaseMaterial->shader != nullptr ? mBaseMaterial->shader : mShader;
    const std::string name = source != nullptr ? source->name() : std::string(kDefaultShaderName);
    // Works on a copy, so setting the shader and texture below leaves the base material unchanged
    // for its other users.
    mDynamicMaterial =
        mBaseMaterial ? std::make_shared<Material>(*mBaseMaterial) : std::make_shared<Material>();
    mDynamicMaterial->shader = FindClipShader(name, clipping, clipCount);
    // Without a batch texture, the copy keeps the base material's own.
    if (mTexture) mDynamicMaterial->mainTexture = mTexture;
}
