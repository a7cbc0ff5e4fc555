/*
 * Checks which shader a panel's draw call ends up with when the panel clips its content. The
 * fixture builds a panel with one texture widget and installs a look-up hook that records the
 * names it is asked for. RebuildAllDrawCalls then walks a list of candidate names derived from the
 * widget's shader and the clipping, and the tests compare that list and the shader left in the
 * draw call's material. The last test leaves the hook out and lets the engine's registry answer.
 */
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/UIDrawCall.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UITexture.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Clipping = UIDrawCall::Clipping;
using UIKitTesting::UIKitTestBase;

class UIDrawCallTest : public UIKitTestBase {
protected:
    // A panel with one texture widget drawn with `shaderName`, and a hook that records every
    // name the kit asks for and knows only `known`.
    UIPanel* MakePanel(Clipping clipping, const std::string& shaderName) {
        auto* panel = Engine::GameObject::Create("Panel")->AddComponent<UIPanel>();
        panel->SetClipping(clipping);
        auto* texture = Engine::GameObject::Create("Texture", panel->gameObject())->AddComponent<UITexture>();
        // The shader is registered with the engine, yet the hook alone decides the result: a case
        // whose own shader name the hook does not know ends with a null shader.
        texture->SetShader(Engine::Shader::Register(shaderName));
        UIRoot::getShader() = [this](const std::string& name) -> Engine::Shader* {
            asked.push_back(name);
            return name == known ? &answer : nullptr;
        };
        return panel;
    }

    std::vector<std::string> asked;
    // Read at the time of the call, so a test may set it before or after MakePanel. The walk test
    // leaves it unset, so no candidate matches and the full list is asked.
    std::string known;
    // Tests compare its address, which tells it apart from the shaders registered with the engine.
    Engine::Shader answer{"answer"};
};

TEST_F(UIDrawCallTest, CandidateWalkAsksTheExactNamesInOrder) {
    struct Case {
        const char* name;
        Clipping clipping;
        bool nestedInClippingPanel;
        const char* widgetShader;
        std::vector<std::string> expected;
    };
    // Suffixes are stripped from the widget's shader name before new ones are added, so
    // "Unlit/Text (SoftClip)" under a texture mask asks for "Hidden/Unlit/Text (TextureClip)". The
    // number is 1 for the panel's own clip and 2 when a clipping panel encloses it; the
    // "(SoftClip)" form is asked only in the first case.
    const Case cases[] = {
        {"soft clip",
         Clipping::SoftClip,
         false,
         "Unlit/Text",
         {"Hidden/Unlit/Text 1", "Unlit/Text 1", "Unlit/Text (SoftClip)", "Unlit/Transparent Colored"}},
        {"soft clip, clip suffix and Hidden/ normalised away",
         Clipping::SoftClip,
         false,
         "Hidden/Unlit/Text 1",
         {"Hidden/Unlit/Text 1", "Unlit/Text 1", "Unlit/Text (SoftClip)", "Unlit/Transparent Colored"}},
        {"soft clip inside a clipping panel",
         Clipping::SoftClip,
         true,
         "Unlit/Text",
         {"Hidden/Unlit/Text 2", "Unlit/Text 2", "Unlit/Transparent Colored"}},
        {"texture mask",
         Clipping::TextureMask,
         false,
         "Unlit/Text (SoftClip)",
         {"Hidden/Unlit/Text (TextureClip)", "Unlit/Transparent Colored"}},
        {"no clip", Clipping::None, false, "Unlit/Text", {"Unlit/Text", "Unlit/Transparent Colored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        UIPanel* panel = MakePanel(c.clipping, c.widgetShader);
        if (c.nestedInClippingPanel) {
            auto* outer = Engine::GameObject::Create("Outer")->AddComponent<UIPanel>();
            outer->SetClipping(Clipping::SoftClip);
            // Done before the rebuild, since the enclosing clip changes the names asked for.
            panel->transform()->SetParent(outer->transform());
        }
        // Drops whatever the setup and the reparenting asked for, so only the names from the
        // rebuild are compared.
        asked.clear();

        panel->RebuildAllDrawCalls();

        EXPECT_EQ(asked, c.expected);
        ASSERT_EQ(panel->drawCalls().size(), 1u);
        // With no candidate known the material has a null shader, and the draw call still exists.
        EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->shader, nullptr);
    }
}

TEST_F(UIDrawCallTest, TheFirstCandidateTheHookKnowsEndsTheWalk) {
    known = "Unlit/Text 1";
    UIPanel* panel = MakePanel(Clipping::SoftClip, "Unlit/Text");
    asked.clear();

    panel->RebuildAllDrawCalls();

    // The two remaining candidates are not asked for once the second one is answered.
    EXPECT_EQ(asked, (std::vector<std::string>{"Hidden/Unlit/Text 1", "Unlit/Text 1"}));
    ASSERT_EQ(panel->drawCalls().size(), 1u);
    EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->shader, &answer);
    EXPECT_EQ(panel->rebuildCount(), 1);
}

TEST_F(UIDrawCallTest, WithoutHookTheEngineShaderOfTheClipNameIsUsed) {
    Engine::Shader* clipped = Engine::Shader::Register("Hidden/Unlit/Text 1");
    auto* panel = Engine::GameObject::Create("Panel")->AddComponent<UIPanel>();
    panel->SetClipping(Clipping::SoftClip);
    auto* texture = Engine::GameObject::Create("Texture", panel->gameObject())->AddComponent<UITexture>();
    // Both names are registered, so the test shows that the clip variant is preferred to the
    // widget's own shader.
    texture->SetShader(Engine::Shader::Register("Unlit/Text"));

    panel->RebuildAllDrawCalls();

    ASSERT_EQ(panel->drawCalls().size(), 1u);
    EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->shader, clipped);
}

}  // namespace
