#pragma once

// One batch of a panel: consecutive widgets (by depth) that share a material, texture and
// shader. Nothing is drawn; what the batch does for real is choose its shader, and that choice
// is the contract here.
//
// Shader choice. The widgets' shader name is normalised first: a leading "Hidden/" and a
// trailing clip suffix (" (SoftClip)", " (TextureClip)", " (AlphaClip)", " 1", " 2", " 3") are
// removed, giving N. Then, through UIRoot::FindShader and in this order, the first name that
// gives a shader wins:
//
//   panel clips with a texture mask:    "Hidden/" + N + " (TextureClip)"
//   panel chain clips (clip count c>0): "Hidden/" + N + " " + c,  N + " " + c,
//                                       and for c == 1 also N + " (SoftClip)"
//   nothing clips:                      N
//   in every case, last:                "Unlit/Transparent Colored"
//
// A batch whose widgets have neither a material nor a shader takes N = "Unlit/Transparent
// Colored". A shader hook must therefore answer nothing for a name it does not know, so that the
// next candidate is asked.
//
//   UIDrawCall::ShaderCandidates("Unlit/Text", UIDrawCall::Clipping::SoftClip, 1);
//   // {"Hidden/Unlit/Text 1", "Unlit/Text 1", "Unlit/Text (SoftClip)", "Unlit/Transparent Colored"}

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Object.h"

namespace Engine {
class Shader;
}
class Material;
class Texture;
class UIWidget;

class UIDrawCall {
public:
    enum class Clipping { None, TextureMask, SoftClip };

    static constexpr const char* kDefaultShaderName = "Unlit/Transparent Colored";

    static std::string NormalizeShaderName(std::string name);
    // The names the batch asks for, in order (see above).
    static std::vector<std::string> ShaderCandidates(const std::string& normalizedName, Clipping clipping,
                                                     int clipCount);
    // Walks the candidates through UIRoot::FindShader; null when none gave a shader.
    static Engine::Shader* FindClipShader(const std::string& shaderName, Clipping clipping, int clipCount);

    UIDrawCall(std::shared_ptr<Material> baseMaterial, std::shared_ptr<Texture> texture,
               Engine::Shader* shader);

    std::shared_ptr<Material> baseMaterial() const { return mBaseMaterial; }
    std::shared_ptr<Texture> mainTexture() const { return mTexture; }
    Engine::Shader* shader() const { return mShader; }
    // The batch's own material: a copy of the base material (or a new one) with the chosen shader.
    std::shared_ptr<Material> dynamicMaterial() const { return mDynamicMaterial; }

    Clipping clipping = Clipping::None;
    int clipCount = 0;
    int depthStart = 0;
    int depthEnd = 0;
    std::vector<Engine::WeakRef<UIWidget>> widgets;

    // Whether a widget can join this batch.
    bool Accepts(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture,
                 Engine::Shader* shader) const;
    // Makes the dynamic material for the current clipping.
    void CreateMaterial();

private:
    std::shared_ptr<Material> mBaseMaterial;
    std::shared_ptr<Texture> mTexture;
    Engine::Shader* mShader = nullptr;
    std::shared_ptr<Material> mDynamicMaterial;
};
