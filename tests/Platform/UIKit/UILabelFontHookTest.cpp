/*
 * Tests how a label picks its font each time it is enabled. The label remembers a first font, asks
 * the UIRoot hook with it and takes the hook's answer, or keeps the font it has when there is no
 * hook or no answer. Labels are built on inactive objects, so the hook must be installed before
 * the test activates them. The fonts are told apart by pointer.
 */
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/UILabel.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

class UILabelFontHookTest : public UIKitTestBase {
protected:
    // A label on an inactive object, so that the test decides when it is first enabled.
    UILabel* MakeInactiveLabel(const std::shared_ptr<Font>& first) {
        Engine::GameObject* object = Engine::GameObject::Create("Label");
        // The object has to be inactive before the component is added, or the label would be
        // enabled before it had its font.
        object->SetActive(false);
        auto* label = object->AddComponent<UILabel>();
        label->SetTrueTypeFont(first);
        return label;
    }

    // Goes through off and on again, because the hook is asked when a label becomes enabled, not
    // while it stays so.
    static void Reenable(UILabel* label) {
        label->gameObject()->SetActive(false);
        label->gameObject()->SetActive(true);
    }

    std::shared_ptr<Font> a = std::make_shared<Font>("A");
    std::shared_ptr<Font> b = std::make_shared<Font>("B");
    std::shared_ptr<Font> c = std::make_shared<Font>("C");
};

TEST_F(UILabelFontHookTest, HookMapsTheFirstFontOnEveryEnable) {
    std::vector<std::shared_ptr<Font>> asked;
    UIRoot::getTrueTypeFont() = [&](const std::shared_ptr<Font>& font) -> std::shared_ptr<Font> {
        asked.push_back(font);
        // Only `a` gets an answer. Had the hook been asked with `c` after the font was changed
        // below, it would have answered nothing and the label would have kept `c`.
        return font == a ? b : nullptr;
    };
    UILabel* label = MakeInactiveLabel(a);

    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->trueTypeFont(), b);
    EXPECT_EQ(label->initFont(), a);

    // The game's own font is not what the hook is asked with: the first font is.
    label->SetTrueTypeFont(c);
    Reenable(label);
    EXPECT_EQ(label->trueTypeFont(), b);
    EXPECT_EQ(label->initFont(), a);
    // One entry for each enable, and both are the first font, not the `b` or `c` the label was
    // using in between.
    EXPECT_EQ(asked, (std::vector<std::shared_ptr<Font>>{a, a}));
}

TEST_F(UILabelFontHookTest, FontStaysWhenTheHookAnswersNothingOrIsEmpty) {
    struct Case {
        const char* name;
        bool hook;
    };
    const Case cases[] = {{"hook answers nothing", true}, {"no hook", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot is static and outlives a pass of the loop, so the hook of the case before has
        // to be removed.
        UIRoot::getTrueTypeFont() = nullptr;
        if (c.hook)
            UIRoot::getTrueTypeFont() = [](const std::shared_ptr<Font>&) { return std::shared_ptr<Font>(); };
        UILabel* label = MakeInactiveLabel(a);
        label->gameObject()->SetActive(true);
        EXPECT_EQ(label->trueTypeFont(), a);
        EXPECT_EQ(label->initFont(), a);
    }
}

TEST_F(UILabelFontHookTest, LabelWithoutFontAsksWithNothingAndTakesTheAnswer) {
    std::vector<std::shared_ptr<Font>> asked;
    UIRoot::getTrueTypeFont() = [&](const std::shared_ptr<Font>& font) {
        asked.push_back(font);
        return b;
    };
    UILabel* label = MakeInactiveLabel(nullptr);

    label->gameObject()->SetActive(true);

    // The list holds one null entry: the hook is asked even when the label has no font to offer.
    EXPECT_EQ(asked, (std::vector<std::shared_ptr<Font>>{nullptr}));
    EXPECT_EQ(label->trueTypeFont(), b);
    // The answer becomes the font in use but not the first font, which stays null until the next
    // enable.
    EXPECT_EQ(label->initFont(), nullptr);
    // Once it has a font, the next enable keeps that as its first one.
    Reenable(label);
    EXPECT_EQ(label->initFont(), b);
}

TEST_F(UILabelFontHookTest, SetInitTrueTypeFontChangesTheKeyOfLaterEnables) {
    // Answers `a` for `c` and `b` for anything else, so the resulting font tells which key was
    // used.
    UIRoot::getTrueTypeFont() = [&](const std::shared_ptr<Font>& font) { return font == c ? a : b; };
    UILabel* label = MakeInactiveLabel(a);
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->trueTypeFont(), b);

    label->SetInitTrueTypeFont(c);
    Reenable(label);

    // The first enable asked with `a` and got `b`. Now the key is `c`, so the answer is `a`; an
    // unchanged key would have given `b` again.
    EXPECT_EQ(label->trueTypeFont(), a);
}

}  // namespace
