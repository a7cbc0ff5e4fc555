/*
 * Tests two helpers that sit beside a UITexture: TextureScale, which enlarges a background once
 * for screens wider than the design, and UITextureFlow, which shifts the texture's UV offset every
 * frame. Both do their work when the engine steps, so a test sets up the screen, root and texture
 * first, steps, and then reads the result from the texture. A missing root, texture or usable size
 * must leave things as they are and raise no exception.
 */
#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UITexture.h"
#include "ThirdParty/UIKitExtensions/TextureScale.h"
#include "ThirdParty/UIKitExtensions/UITextureFlow.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Engine::GameObject;

class TextureWidgetsTest : public TestSupport::EngineTestBase {
protected:
    // Starts from the current settings and changes just the two sizes, so the other settings keep
    // their values.
    static void SetScreen(int width, int height) {
        Engine::ApplicationSettings settings = Engine::Application::settings();
        settings.screenWidth = width;
        settings.screenHeight = height;
        Engine::Application::Configure(settings);
    }

    // The manual width and height are the design size against which the screen is compared.
    static UIRoot* MakeRoot(int manualWidth, int manualHeight) {
        auto* root = GameObject::Create("UI Root")->AddComponent<UIRoot>();
        root->manualWidth = manualWidth;
        root->manualHeight = manualHeight;
        return root;
    }

    static UITexture* MakeBackground(int width, int height) {
        auto* texture = GameObject::Create("Background")->AddComponent<UITexture>();
        texture->SetDimensions(width, height);
        return texture;
    }
};

// The ratios are height over width. For 2400 x 1080 the factor is 0.5625 / 0.45 = 1.25, so 1280 x
// 720 becomes 1600 x 900. A screen with an equal or larger ratio never shrinks the texture. The
// small sizes show that the factor applies to the texture's own size and not to the design size:
// 20 gives 22.5 and then 22, 28 gives 31.5 and then 32.
TEST_F(TextureWidgetsTest, BackgroundGrowsOnlyOnRelativelyWiderScreens) {
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        int designWidth;
        int designHeight;
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        {"wide phone: ratio 0.45 under 0.5625", 2400, 1080, 1280, 720, 1280, 720, 1600, 900},
        {"tablet: ratio 0.75 keeps the size", 1600, 1200, 1280, 720, 1280, 720, 1280, 720},
        {"equal ratios keep the size", 1920, 1080, 1280, 720, 1280, 720, 1280, 720},
        // k = 0.5625 / 0.5 = 1.125: 4.5 rounds down to 4 and 13.5 up to 14 (halves to even).
        {"exact halves round to even", 2000, 1000, 1280, 720, 4, 12, 4, 14},
        {"exact halves round to even, the other way", 2000, 1000, 1280, 720, 20, 28, 22, 32},
        {"screen width 0 keeps the size", 0, 1080, 1280, 720, 1280, 720, 1280, 720},
        {"screen height 0 keeps the size", 2400, 0, 1280, 720, 1280, 720, 1280, 720},
        {"negative screen side keeps the size", -2400, 1080, 1280, 720, 1280, 720, 1280, 720},
        {"design width 0 keeps the size", 2400, 1080, 0, 720, 1280, 720, 1280, 720},
        {"design height 0 keeps the size", 2400, 1080, 1280, 0, 1280, 720, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screenWidth, c.screenHeight);
        UIRoot* root = MakeRoot(c.designWidth, c.designHeight);
        UITexture* background = MakeBackground(c.width, c.height);
        background->gameObject()->AddComponent<TextureScale>();

        // The scaling happens in the component's first frame, so the screen, the root and the
        // texture size must be set before this step.
        Step();

        EXPECT_EQ(background->width(), c.expectedWidth);
        EXPECT_EQ(background->height(), c.expectedHeight);
        // The next case makes its own root with another design size, and an old one left in the
        // scene could be picked up in its place.
        Engine::Object::Destroy(root->gameObject());
        Engine::Object::Destroy(background->gameObject());
        Step();
    }
}

// The size is worked out once. Scaling again from 1600 x 900 would also make the texture grow
// further with each pass.
TEST_F(TextureWidgetsTest, ScaleIsNotRedoneWhenTheScreenChanges) {
    SetScreen(2400, 1080);
    MakeRoot(1280, 720);
    UITexture* background = MakeBackground(1280, 720);
    background->gameObject()->AddComponent<TextureScale>();
    Step();
    ASSERT_EQ(background->width(), 1600);

    SetScreen(1600, 1200);
    RunFrames(3);

    EXPECT_EQ(background->width(), 1600);
    EXPECT_EQ(background->height(), 900);
}

// Covers a texture without a root, an object with neither, and an object with a root but no
// texture.
TEST_F(TextureWidgetsTest, ScaleWithoutRootOrTextureDoesNothing) {
    SetScreen(2400, 1080);
    UITexture* background = MakeBackground(1280, 720);
    background->gameObject()->AddComponent<TextureScale>();
    GameObject::Create("Bare")->AddComponent<TextureScale>();
    Step();
    MakeRoot(1280, 720);
    GameObject::Create("Bare too")->AddComponent<TextureScale>();

    RunFrames(2);

    // The background's scale started before there was a root.
    EXPECT_EQ(background->width(), 1280);
    EXPECT_EQ(background->height(), 720);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0);
}

TEST_F(TextureWidgetsTest, FlowWrapsTheUvOffsetAndKeepsItsSign) {
    struct Case {
        const char* name;
        Rect start;
        Engine::Vector2 rate;
        double dt;
        Rect expected;
    };
    // The offset grows by rate times time and loses its whole part, with the sign kept: 0.9 + 0.25
    // = 1.15 gives 0.15, and -0.9 - 0.25 gives -0.15, not 0.85. A large step loses all its wholes
    // at once: 0.25 + 2.5 = 2.75 gives 0.75.
    const Case cases[] = {
        {"past one wraps", Rect(0.9, 0, 1, 1), {1, 1}, 0.25, Rect(0.15, 0.25, 1, 1)},
        {"negative stays negative", Rect(-0.9, 0, 1, 1), {-1, 0}, 0.25, Rect(-0.15, 0, 1, 1)},
        {"size is kept", Rect(0.5, 0.5, 0.25, 2), {0.5, -0.5}, 0.5, Rect(0.75, 0.25, 0.25, 2)},
        {"exactly one wraps to zero", Rect(0.75, 0, 1, 1), {1, 0}, 0.25, Rect(0, 0, 1, 1)},
        {"several wholes in one frame", Rect(0.25, 0, 1, 1), {10, 0}, 0.25, Rect(0.75, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* texture = GameObject::Create("Moving")->AddComponent<UITexture>();
        texture->SetUVRect(c.start);
        auto* flow = texture->gameObject()->AddComponent<UITextureFlow>();
        flow->animRate = c.rate;
        // The first frame starts the flow; its update runs in the same frame.
        texture->gameObject()->SetActive(false);
        Step(c.dt);
        // The step before this ran with the object switched off and moved nothing, so the expected
        // offsets hold exactly one step of movement.
        texture->gameObject()->SetActive(true);

        Step(c.dt);

        const Rect uv = texture->uvRect();
        // Values such as 0.9 have no exact binary form, so the offsets are compared with a
        // tolerance. The size is passed on without arithmetic and must match exactly.
        EXPECT_NEAR(uv.x, c.expected.x, 1e-12);
        EXPECT_NEAR(uv.y, c.expected.y, 1e-12);
        EXPECT_EQ(uv.width, c.expected.width);
        EXPECT_EQ(uv.height, c.expected.height);
        Engine::Object::Destroy(texture->gameObject());
    }
}

TEST_F(TextureWidgetsTest, FlowRunsEveryFrameAndStopsWithoutATexture) {
    auto* texture = GameObject::Create("Moving")->AddComponent<UITexture>();
    auto* flow = texture->gameObject()->AddComponent<UITextureFlow>();
    flow->animRate = {0.125, 0};
    RunFrames(4, 0.5);
    // Four frames of 0.5 s at 0.125 per second make 0.25, so the first frame already counts.
    EXPECT_DOUBLE_EQ(texture->uvRect().x, 0.25);

    GameObject::Create("Bare")->AddComponent<UITextureFlow>();
    // Removes the texture component only. The object and its flow live on and must get through the
    // next frames without a texture.
    Engine::Object::Destroy(texture);
    RunFrames(2);

    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0);
}

}  // namespace
