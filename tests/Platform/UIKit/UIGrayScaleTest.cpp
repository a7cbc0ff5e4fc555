/*
 * Tests which material a widget draws with while it is gray, bright or plain. A sprite takes its
 * look from the atlas, which holds one gray and one bright copy of its sprite material, while a
 * texture copies its material for itself and switches the effect on that copy. The fixture gives
 * each test an atlas whose sprite material is `normal`, and a panel whose rebuild count shows that
 * a change of state reached the drawing. Materials are compared by pointer, so equal settings in
 * two different objects do not count as the same material.
 */
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/UIAtlas.h"
#include "Platform/UIKit/UIAtlasAsset.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UISprite.h"
#include "Platform/UIKit/UITexture.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

class UIGrayScaleTest : public UIKitTestBase {
protected:
    void SetUp() override {
        // The base goes first, so that the shader and the objects below are made in an engine it
        // has already set up.
        UIKitTestBase::SetUp();
        atlas = std::make_shared<UIAtlasAsset>("Common");
        normal = std::make_shared<Material>(Engine::Shader::Register("Atlas"));
        // The name marks this material: a copy carries it along, which is how the replacement test
        // tells where its copy came from.
        normal->name = "normal";
        atlas->SetSpriteMaterial(normal);
        panel = Engine::GameObject::Create("Panel")->AddComponent<UIPanel>();
    }

    UISprite* MakeSprite() {
        auto* sprite = Engine::GameObject::Create("Sprite", panel->gameObject())->AddComponent<UISprite>();
        // The sprite is given a raw pointer, and the fixture's shared_ptr keeps the atlas alive
        // while the test body runs.
        sprite->SetAtlas(atlas.get());
        return sprite;
    }

    std::shared_ptr<UIAtlasAsset> atlas;
    std::shared_ptr<Material> normal;
    UIPanel* panel = nullptr;
};

TEST_F(UIGrayScaleTest, TheSpriteDrawsWithTheMaterialItsStateAsksFor) {
    enum class Want { Normal, Gray, Bright };
    struct Case {
        const char* name;
        bool gray;
        bool bright;
        Want want;
    };
    const Case cases[] = {
        {"plain", false, false, Want::Normal},
        {"gray", true, false, Want::Gray},
        {"bright", false, true, Want::Bright},
        {"gray wins over bright", true, true, Want::Gray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISprite* sprite = MakeSprite();
        // Read after the sprite exists, so that rebuilds caused by creating it are not counted.
        const int before = panel->rebuildCount();
        sprite->GrayScale(c.gray);
        sprite->Bright(c.bright);
        // Each setter asks for one rebuild, even when it writes the value the sprite already has:
        // the plain case sets false twice and still adds 2.
        EXPECT_EQ(panel->rebuildCount(), before + 2);
        EXPECT_EQ(sprite->IsGrayScale(), c.gray);
        // Gray is tested before bright, so with both flags set the gray copy is the expected one.
        const auto expected = c.want == Want::Gray     ? atlas->spriteMaterialGrayscale()
                              : c.want == Want::Bright ? atlas->spriteMaterialBright()
                                                       : normal;
        EXPECT_EQ(sprite->material(), expected);
        Engine::Object::Destroy(sprite->gameObject());
    }
    // The shared sprite material itself never changes.
    EXPECT_FALSE(normal->HasFloat("_EffectAmount"));
    // The effects are floats on the copies. If either showed up here, plain sprites sharing this
    // material would change their look too.
    EXPECT_FALSE(normal->HasFloat("_Intensity"));
}

TEST_F(UIGrayScaleTest, LeavingGrayReturnsToTheBrightOrTheNormalMaterial) {
    UISprite* sprite = MakeSprite();
    sprite->GrayScale(true);
    sprite->GrayScale(false);
    EXPECT_EQ(sprite->material(), normal);
    // Bright is set before gray, so that leaving gray has a remembered flag to fall back on.
    // Above, with no such flag, it went back to `normal`.
    sprite->Bright(true);
    sprite->GrayScale(true);
    sprite->GrayScale(false);
    EXPECT_EQ(sprite->material(), atlas->spriteMaterialBright());
    // A material of the sprite's own comes first, gray or not.
    auto own = std::make_shared<Material>();
    sprite->SetMaterial(own);
    // Bright is still on at this point, so the sprite's own material outranks both looks.
    sprite->GrayScale(true);
    EXPECT_EQ(sprite->material(), own);
}

TEST_F(UIGrayScaleTest, BothAtlasKindsMakeEachLookOnceAndIgnoreWrites) {
    auto* component = Engine::GameObject::Create("AtlasObject")->AddComponent<UIAtlas>();
    component->SetSpriteMaterial(normal);
    // Both kinds are driven through the shared interface. The loop changes only the atlas it is
    // visiting, so the component still has `normal` when its turn comes.
    IUIAtlas* kinds[] = {atlas.get(), component};
    for (IUIAtlas* a : kinds) {
        const auto gray = a->spriteMaterialGrayscale();
        const auto bright = a->spriteMaterialBright();
        ASSERT_NE(gray, nullptr);
        ASSERT_NE(bright, nullptr);
        EXPECT_NE(gray, normal);
        EXPECT_EQ(gray->shader, normal->shader);
        EXPECT_EQ(gray->GetFloat("_EffectAmount"), 1.0f);
        EXPECT_FALSE(gray->HasFloat("_Intensity"));
        EXPECT_EQ(bright->GetFloat("_Intensity"), 3.0f);
        EXPECT_FALSE(bright->HasFloat("_EffectAmount"));
        // Asking again must give the same object, or sprites of one atlas would each draw with a
        // different material.
        EXPECT_EQ(a->spriteMaterialGrayscale(), gray);
        EXPECT_EQ(a->spriteMaterialBright(), bright);
        // Both kinds of write are tried, another material and null, and neither may displace the
        // copy that exists.
        a->SetSpriteMaterialGrayscale(std::make_shared<Material>());
        a->SetSpriteMaterialBright(nullptr);
        EXPECT_EQ(a->spriteMaterialGrayscale(), gray);
        EXPECT_EQ(a->spriteMaterialBright(), bright);
        // Made once: a new sprite material does not reach the copies.
        a->SetSpriteMaterial(std::make_shared<Material>(Engine::Shader::Register("Other")));
        // The copy was made from `normal` and stays as it was, shader included. A sprite material
        // has to be set before the first look is asked for if the looks are to be based on it.
        EXPECT_EQ(a->spriteMaterialGrayscale(), gray);
        EXPECT_EQ(gray->shader, normal->shader);
    }
}

TEST_F(UIGrayScaleTest, TheCopiesFollowTheReplacementAndWaitForAMaterial) {
    auto empty = std::make_shared<UIAtlasAsset>("Empty");
    // With no sprite material there is nothing to copy, so the answer is null. That null is not
    // remembered: the same getter gives a copy once the replacement below is set.
    EXPECT_EQ(empty->spriteMaterialGrayscale(), nullptr);
    EXPECT_EQ(empty->spriteMaterialBright(), nullptr);
    empty->SetReplacement(atlas.get());
    const auto gray = empty->spriteMaterialGrayscale();
    ASSERT_NE(gray, nullptr);
    // The name shows that the copy was made from the replacement's sprite material, as `empty` has
    // none of its own.
    EXPECT_EQ(gray->name, "normal");
    // The copy belongs to the atlas that was asked. The replacement makes its own, so the two
    // differ although their source is the same.
    EXPECT_NE(gray, atlas->spriteMaterialGrayscale());
}

TEST_F(UIGrayScaleTest, ATextureGrayLookChangesOnlyItsOwnCopy) {
    auto shared = std::make_shared<Material>(Engine::Shader::Register("Unlit/Transparent Colored"));
    auto* texture = Engine::GameObject::Create("Texture", panel->gameObject())->AddComponent<UITexture>();
    texture->SetMaterial(shared);

    // Taken after SetMaterial, so that only the rebuild of the GrayScale call is counted.
    const int before = panel->rebuildCount();
    texture->GrayScale(true);
    EXPECT_EQ(panel->rebuildCount(), before + 1);
    const auto copy = texture->material();
    EXPECT_NE(copy, shared);
    EXPECT_TRUE(texture->hasCustomMaterial());
    EXPECT_TRUE(texture->IsGrayScale());
    // The same float is read by id and then by name, as both must lead to one property.
    EXPECT_EQ(copy->GetFloat(UITexture::shader_effectAmount()), 1.0f);
    EXPECT_EQ(copy->GetFloat("_EffectAmount"), 1.0f);
    EXPECT_FALSE(shared->HasFloat("_EffectAmount"));

    // Leaving gray does not bring the shared material back. The texture keeps its copy and sets
    // the effect on it to 0.
    texture->GrayScale(false);
    EXPECT_EQ(texture->material(), copy);
    EXPECT_FALSE(texture->IsGrayScale());
    EXPECT_EQ(copy->GetFloat("_EffectAmount"), 0.0f);

    // A shared material set afterwards is copied again, never changed.
    texture->SetMaterial(shared);
    texture->GrayScale(true);
    EXPECT_NE(texture->material(), shared);
    EXPECT_NE(texture->material(), copy);
    EXPECT_FALSE(shared->HasFloat("_EffectAmount"));
    // The first copy is left alone at 0; only the new copy received the effect.
    EXPECT_EQ(copy->GetFloat("_EffectAmount"), 0.0f);
}

TEST_F(UIGrayScaleTest, ATextureWithOnlyAShaderGetsAMaterialMadeFromIt) {
    Engine::Shader* shader = Engine::Shader::Register("Custom/Icon");
    auto* texture = Engine::GameObject::Create("Texture")->AddComponent<UITexture>();
    texture->SetShader(shader);
    texture->GrayScale(true);
    // Without a material to copy, the texture builds one from its shader, and the effect is then
    // written to that.
    ASSERT_NE(texture->material(), nullptr);
    EXPECT_EQ(texture->material()->shader, shader);
    EXPECT_EQ(texture->material()->GetFloat("_EffectAmount"), 1.0f);
    EXPECT_TRUE(texture->IsGrayScale());
}

TEST_F(UIGrayScaleTest, ATextureWithNeitherMaterialNorShaderNeverTriesAgain) {
    int asked = 0;
    // The hook counts the lookups and finds nothing, so the texture has neither a material nor a
    // shader to build one from.
    UIRoot::getShader() = [&asked](const std::string&) -> Engine::Shader* {
        ++asked;
        return nullptr;
    };
    auto* texture = Engine::GameObject::Create("Texture")->AddComponent<UITexture>();
    texture->GrayScale(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(texture->material(), nullptr);
    // The attempt itself is remembered although it produced nothing, and that is what keeps a
    // later call from trying again.
    EXPECT_TRUE(texture->hasCustomMaterial());
    EXPECT_FALSE(texture->IsGrayScale());

    Engine::Shader::Register("Unlit/Transparent Colored");
    // With the hook gone the counter can no longer rise, so from here on it is the material
    // staying null that shows no second attempt was made.
    UIRoot::getShader() = nullptr;
    texture->GrayScale(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(texture->material(), nullptr);
    EXPECT_FALSE(texture->IsGrayScale());
}

TEST_F(UIGrayScaleTest, PropertyIdsNameTheSameProperty) {
    const int id = Material::PropertyToID("_EffectAmount");
    EXPECT_EQ(id, UITexture::shader_effectAmount());
    EXPECT_EQ(Material::PropertyToID("_EffectAmount"), id);
    EXPECT_NE(Material::PropertyToID("_Intensity"), id);
    Material m;
    m.SetFloat(Material::PropertyToID("_Intensity"), 2.5f);
    EXPECT_EQ(m.GetFloat("_Intensity"), 2.5f);
    // A negative id names no property: the write is dropped, and reading it back gives 0 instead
    // of 9.
    m.SetFloat(-1, 9.0f);
    EXPECT_EQ(m.GetFloat(-1), 0.0f);
}

}  // namespace
