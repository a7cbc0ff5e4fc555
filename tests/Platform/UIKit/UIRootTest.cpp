/*
 * Tests how UIRoot looks up shaders and lists its enabled roots. A lookup goes to the hook when
 * one is set, and otherwise to the engine's registry; the two are not combined. Shaders are
 * compared by pointer, since the hook's and the engine's may bear the same name.
 */
#include <string>
#include <vector>

#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/UIRoot.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

class UIRootTest : public UIKitTestBase {};

TEST_F(UIRootTest, FindShaderWithoutHookAsksTheEngineRegistry) {
    Engine::Shader* registered = Engine::Shader::Register("Unlit/Transparent Colored");

    EXPECT_EQ(UIRoot::FindShader("Unlit/Transparent Colored"), registered);
    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), nullptr);
}

TEST_F(UIRootTest, FindShaderWithHookReturnsOnlyWhatTheHookAnswers) {
    Engine::Shader* engineText = Engine::Shader::Register("Unlit/Text");
    Engine::Shader* engineColored = Engine::Shader::Register("Unlit/Transparent Colored");
    // It has the same name as the registered shader but is another object, so the pointer shows
    // who answered.
    Engine::Shader launcherText("Unlit/Text");
    std::vector<std::string> asked;
    // A hook that knows one name and answers nothing for every other one.
    UIRoot::getShader() = [&](const std::string& name) -> Engine::Shader* {
        asked.push_back(name);
        return name == "Unlit/Text" ? &launcherText : nullptr;
    };

    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), &launcherText);
    EXPECT_NE(UIRoot::FindShader("Unlit/Text"), engineText);
    // The engine has this one, but a set hook that answers nothing is the final word.
    EXPECT_EQ(UIRoot::FindShader("Unlit/Transparent Colored"), nullptr);
    EXPECT_NE(engineColored, nullptr);
    // "Unlit/Text" appears twice because it was looked up twice: the hook's answer is not cached.
    EXPECT_EQ(asked, (std::vector<std::string>{"Unlit/Text", "Unlit/Text", "Unlit/Transparent Colored"}));

    UIRoot::getShader() = nullptr;
    // Once the hook is removed, the same name that gave null is found in the registry again.
    EXPECT_EQ(UIRoot::FindShader("Unlit/Transparent Colored"), engineColored);
}

TEST_F(UIRootTest, EnabledRootsAreListedUntilDisabled) {
    auto* first = Engine::GameObject::Create("UI Root")->AddComponent<UIRoot>();
    auto* second = Engine::GameObject::Create("Other Root")->AddComponent<UIRoot>();
    // The roots are listed in the order in which they were enabled.
    EXPECT_EQ(UIRoot::list(), (std::vector<UIRoot*>{first, second}));

    first->gameObject()->SetActive(false);
    EXPECT_EQ(UIRoot::list(), (std::vector<UIRoot*>{second}));
}

}  // namespace
