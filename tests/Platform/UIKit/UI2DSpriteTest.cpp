/*
 * Checks how a 2D sprite widget finds its shader, takes its texture, UV rectangle and size from a
 * sprite, and how a button on the same object swaps that sprite. The fixture supplies two sprites
 * cut from one texture and a button whose widget already shows a given sprite. Shader tests go
 * through the static look-up hook or the engine's registry, and one test follows the result into
 * the material of a panel's draw call. The button tests read the outcome from the widget, not from
 * the button.
 */
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/Sprite.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UI2DSprite.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIPanel.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

class UI2DSpriteTest : public UIKitTestBase {
protected:
    // The widget has its sprite before the button is added, and the state test relies on
    // normalSprite2D() then reporting it. The engine object owns the components; the returned
    // pointer is only borrowed.
    UIButton* MakeButtonWithSprite(const std::shared_ptr<Sprite>& normal) {
        auto* go = Engine::GameObject::Create("Button");
        go->AddComponent<BoxCollider>();
        auto* widget = go->AddComponent<UI2DSprite>();
        widget->SetSprite2D(normal);
        return go->AddComponent<UIButton>();
    }

    // Must stay above the two sprites, since members are initialised in declaration order and both
    // sprites take this pointer. The sprites differ in width and height, so a size shows which one
    // it came from.
    std::shared_ptr<Texture> texture = std::make_shared<Texture>("icons", 256, 128);
    std::shared_ptr<Sprite> blue = std::make_shared<Sprite>("blue", texture, Rect(0, 0, 64, 32));
    std::shared_ptr<Sprite> gray = std::make_shared<Sprite>("gray", texture, Rect(64, 0, 48, 40));
};

TEST_F(UI2DSpriteTest, ShaderComesFromTheMaterialThenItsOwnThenTheDefaultLookup) {
    Engine::Shader materialShader("Custom/Material");
    Engine::Shader ownShader("Custom/Own");
    Engine::Shader hooked("Unlit/Transparent Colored");
    std::vector<std::string> asked;
    // The lambda refers to locals of this test, so it must be gone before they are; the last part
    // of the test replaces it with nullptr.
    UIRoot::getShader() = [&](const std::string& name) -> Engine::Shader* {
        asked.push_back(name);
        return name == "Unlit/Transparent Colored" ? &hooked : nullptr;
    };
    auto* widget = Engine::GameObject::Create("Icon")->AddComponent<UI2DSprite>();

    EXPECT_EQ(widget->shader(), &hooked);
    EXPECT_EQ(asked, (std::vector<std::string>{"Unlit/Transparent Colored"}));

    widget->SetShader(&ownShader);
    EXPECT_EQ(widget->shader(), &ownShader);
    widget->SetMaterial(std::make_shared<Material>(&materialShader));
    EXPECT_EQ(widget->shader(), &materialShader);
    // Still 1: neither the widget's own shader nor the material's one needed a look-up by name.
    EXPECT_EQ(asked.size(), 1u);

    // Without a hook the engine's own shader of that name answers.
    UIRoot::getShader() = nullptr;
    Engine::Shader* engineDefault = Engine::Shader::Register("Unlit/Transparent Colored");
    // A new widget is needed, because the first one now has a material and a shader of its own,
    // and both come before the default.
    auto* plain = Engine::GameObject::Create("Plain")->AddComponent<UI2DSprite>();
    EXPECT_EQ(plain->shader(), engineDefault);
}

TEST_F(UI2DSpriteTest, SpriteGivesTextureUvAndPixelSize) {
    auto* widget = Engine::GameObject::Create("Icon")->AddComponent<UI2DSprite>();
    EXPECT_EQ(widget->mainTexture(), nullptr);
    // Without a sprite the UV rectangle covers the whole texture, and MakePixelPerfect has no size
    // to take, so the width stays at 100.
    EXPECT_EQ(widget->uvRect(), Rect(0, 0, 1, 1));
    widget->MakePixelPerfect();
    EXPECT_EQ(widget->width(), 100);

    widget->SetSprite2D(gray);
    widget->MakePixelPerfect();

    EXPECT_EQ(widget->mainTexture(), texture);
    // Pixels divided by the texture size: x is 64/256 = 0.25, the width 48/256 = 0.1875 and the
    // height 40/128 = 0.3125.
    EXPECT_EQ(widget->uvRect(), Rect(0.25, 0, 0.1875, 0.3125));
    EXPECT_EQ(widget->width(), 48);
    EXPECT_EQ(widget->height(), 40);
}

TEST_F(UI2DSpriteTest, DrawCallOfTheSpriteIsMadeWithTheLookedUpShader) {
    Engine::Shader* colored = Engine::Shader::Register("Unlit/Transparent Colored");
    auto* panel = Engine::GameObject::Create("Panel")->AddComponent<UIPanel>();
    // Created as a child of the panel's object, which puts the widget among those the panel draws.
    auto* widget = Engine::GameObject::Create("Icon", panel->gameObject())->AddComponent<UI2DSprite>();
    widget->SetSprite2D(blue);

    panel->RebuildAllDrawCalls();

    // An assertion that stops the test, because the lines below index the first draw call.
    ASSERT_EQ(panel->drawCalls().size(), 1u);
    ASSERT_NE(panel->drawCalls()[0]->dynamicMaterial(), nullptr);
    EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->shader, colored);
    EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->mainTexture, texture);
}

TEST_F(UI2DSpriteTest, ButtonSetSpriteChangesOnlyAGivenDifferentSprite) {
    // `given` false passes a null sprite; otherwise `same` chooses between the blue sprite already
    // shown and the gray one.
    struct Case {
        const char* name;
        bool given;
        bool same;
        bool pixelSnap;
        const char* expectedName;
        bool expectChanged;
        int expectedWidth;
    };
    const Case cases[] = {
        {"nothing given", false, false, false, "blue", false, 10},
        {"the same sprite", true, true, true, "blue", false, 10},
        {"another sprite", true, false, false, "gray", true, 10},
        {"another sprite, pixel snap", true, false, true, "gray", true, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIButton* button = MakeButtonWithSprite(blue);
        button->pixelSnap = c.pixelSnap;
        auto* widget = button->gameObject()->GetComponent<UI2DSprite>();
        // 10 by 10 fits neither sprite, so a width of 48 can come only from snapping to the gray
        // one. The changed flag is cleared afterwards, because the setup itself may have raised
        // it.
        widget->SetDimensions(10, 10);
        widget->ClearChanged();

        // With the same sprite and pixelSnap on, the width stays 10 and does not become blue's 64:
        // snapping is part of an actual change.
        button->SetSprite(c.given ? (c.same ? blue : gray) : std::shared_ptr<Sprite>());

        EXPECT_EQ(widget->sprite2D()->name(), c.expectedName);
        EXPECT_EQ(widget->hasChanged(), c.expectChanged);
        EXPECT_EQ(widget->width(), c.expectedWidth);
    }
}

TEST_F(UI2DSpriteTest, ButtonWithoutA2DSpriteIgnoresTheSprite) {
    auto* go = Engine::GameObject::Create("Button");
    auto* button = go->AddComponent<UIButton>();
    // With no 2D sprite widget on the object the call does nothing, and it does not add one
    // either.
    button->SetSprite(gray);
    EXPECT_EQ(go->GetComponent<UI2DSprite>(), nullptr);
}

TEST_F(UI2DSpriteTest, ButtonStatesShowTheirSpritesAndFallBackToTheNormalOne) {
    UIButton* button = MakeButtonWithSprite(blue);
    auto* widget = button->gameObject()->GetComponent<UI2DSprite>();
    button->pressedSprite2D = gray;
    EXPECT_EQ(button->normalSprite2D(), blue);

    button->SetState(UIButtonColor::State::Pressed, true);
    EXPECT_EQ(widget->sprite2D(), gray);
    // No hover sprite was set, so leaving Pressed for Hover brings the normal sprite back.
    button->SetState(UIButtonColor::State::Hover, true);
    EXPECT_EQ(widget->sprite2D(), blue);
    // Goes through Pressed again so that gray is showing; coming from Hover, blue would already be
    // there and the next check would prove nothing.
    button->SetState(UIButtonColor::State::Pressed, true);
    button->SetState(UIButtonColor::State::Normal, true);
    EXPECT_EQ(widget->sprite2D(), blue);
}

}  // namespace
