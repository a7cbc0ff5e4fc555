/*
 * Drives buttons through simulated camera input and checks which presses and clicks reach their
 * delegates. Press, Release and Click carry a touch id, and the button decides from that id, its
 * enabled state and the static current button whether its delegates run. While a delegate runs,
 * current() is the button it belongs to, and afterwards it must be null again, even after an
 * exception, because a leftover one blocks the other buttons. Click timing follows the clock that
 * Step moves forward, so the order of Step and Click calls decides the result. The rest covers the
 * label search and changing a sprite by name.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISprite.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::LogType;
using UIKitTesting::UIKitTestBase;

class UIButtonTest : public UIKitTestBase {
protected:
    UIButton* MakeButton(const std::string& name) {
        auto* go = Engine::GameObject::Create(name);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<UIButton>();
    }
};

TEST_F(UIButtonTest, PressRunsDelegatesAndTheHookAsTheirConditionsSay) {
    // The touch ids are -1, -2 and -3 for the left, right and middle mouse button, and 0 for a
    // finger. Delegate runs and hook calls have separate counts because their conditions differ: a
    // disabled button runs no delegate, yet the hook is still called.
    struct Case {
        const char* name;
        bool otherButtonCurrent;
        bool disabled;
        int touchId;
        bool release;
        bool clickAnimation;
        bool hookSet;
        int expectedDelegateRuns;
        int expectedHookCalls;
    };
    const Case cases[] = {
        {"left mouse press", false, false, -1, false, true, true, 1, 1},
        {"finger press", false, false, 0, false, true, true, 1, 1},
        {"another button is current", true, false, -1, false, true, true, 0, 1},
        {"disabled button", false, true, -1, false, true, true, 0, 1},
        {"right mouse button", false, false, -2, false, true, true, 0, 1},
        {"middle mouse button", false, false, -3, false, true, true, 0, 1},
        {"release", false, false, -1, true, true, true, 0, 0},
        {"clickAnimation false", false, false, -1, false, false, true, 1, 0},
        {"hook empty", false, false, -1, false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIButton* button = MakeButton(c.name);
        UIButton* other = MakeButton("other");
        int delegateRuns = 0;
        std::vector<Engine::Transform*> hookCalls;
        // Besides counting, the delegate checks that the pressed button is the current one while
        // it runs.
        button->onPress.emplace_back([&] {
            ++delegateRuns;
            EXPECT_EQ(UIButton::current(), button);
        });
        button->clickAnimation = c.clickAnimation;
        // The hook is static and outlasts a case. Without this line the "hook empty" case would
        // call the previous lambda, whose captured `hookCalls` no longer exists.
        UIButton::scaleTweenButtonFunction() = nullptr;
        if (c.hookSet)
            UIButton::scaleTweenButtonFunction() = [&](Engine::Transform* t) { hookCalls.push_back(t); };
        if (c.disabled) button->SetIsEnabled(false);

        // A release needs a press before it. The counters are wiped between the two, so what
        // remains was caused by the release alone.
        if (c.release) {
            UICamera::Press(button->gameObject(), c.touchId);
            delegateRuns = 0;
            hookCalls.clear();
            UICamera::Release(c.touchId);
        } else {
            // Puts another button in the way, as if its delegate were still running. The press
            // must leave it in place, and the test then clears it by hand because nothing else
            // here would.
            if (c.otherButtonCurrent) UIButton::current() = other;
            UICamera::Press(button->gameObject(), c.touchId);
            if (c.otherButtonCurrent) {
                EXPECT_EQ(UIButton::current(), other);
                UIButton::current() = nullptr;
            }
            UICamera::Release(c.touchId);
        }

        EXPECT_EQ(delegateRuns, c.expectedDelegateRuns);
        ASSERT_EQ(static_cast<int>(hookCalls.size()), c.expectedHookCalls);
        if (!hookCalls.empty()) {
            EXPECT_EQ(hookCalls[0], button->transform());
        }
        EXPECT_EQ(UIButton::current(), nullptr);
        // The release has already happened by now, so an enabled button is back to Normal, while a
        // disabled one stays Disabled.
        EXPECT_EQ(button->state(),
                  c.disabled ? UIButtonColor::State::Disabled : UIButtonColor::State::Normal);
    }
}

TEST_F(UIButtonTest, ClicksInsideTheDelayWindowRunDelayedAndDoNotMoveTheWindow) {
    UIButton* button = MakeButton("button");
    std::vector<bool> delayed;
    // The answer has to be taken inside the delegate, since current() is null again once the click
    // is over.
    button->onClick.emplace_back([&] { delayed.push_back(UIButton::current()->DelayClick()); });

    Step(10.0);  // unscaled time 10.0
    UICamera::Click(button->gameObject());
    Step(0.2);  // 10.2: 0.2 after the accepted click
    UICamera::Click(button->gameObject());
    Step(0.15);  // 10.35: 0.35 after 10.0, so the delayed click left the window where it was
    UICamera::Click(button->gameObject());
    Step(0.25);  // 10.6: 0.25 after 10.35, so the third click moved the window
    UICamera::Click(button->gameObject());

    // The third value is the telling one: had the delayed click at 10.2 moved the window, the
    // click at 10.35 would be only 0.15 after it and delayed too.
    EXPECT_EQ(delayed, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(UIButton::current(), nullptr);
}

TEST_F(UIButtonTest, ExactlyTheDelayIsNotDelayedAndTheFirstWindowCountsFromZero) {
    UIButton* button = MakeButton("button");
    std::vector<bool> delayed;
    button->onClick.emplace_back([&] { delayed.push_back(UIButton::current()->DelayClick()); });

    Step(0.1);  // within 0.3 s of the start of the process
    UICamera::Click(button->gameObject());
    Step(0.4);  // 0.5
    UICamera::Click(button->gameObject());
    Step(0.3);  // 0.8: exactly 0.3 after the accepted click at 0.5
    UICamera::Click(button->gameObject());

    // The first click is delayed although no click came before it, since 0.1 is measured from time
    // zero. The last one shows that the limit itself lies outside the window: 0.8 - 0.5 is the
    // full 0.3, and the click is not delayed.
    EXPECT_EQ(delayed, (std::vector<bool>{true, false, false}));
}

TEST_F(UIButtonTest, ClicksNeedAnEnabledButtonAPrimaryTouchAndNoCurrentButton) {
    UIButton* button = MakeButton("button");
    UIButton* other = MakeButton("other");
    int runs = 0;
    button->onClick.emplace_back([&] { ++runs; });
    Step(1.0);

    // Each refused click fails for one reason: first the two mouse buttons that are not primary,
    // then a current button, then the disabled state. For that the current button is reset before
    // the button is disabled.
    UICamera::Click(button->gameObject(), -2);
    UICamera::Click(button->gameObject(), -3);
    UIButton::current() = other;
    UICamera::Click(button->gameObject(), 0);
    UIButton::current() = nullptr;
    button->SetIsEnabled(false);
    UICamera::Click(button->gameObject(), 0);
    EXPECT_EQ(runs, 0);

    // The same button and delegate now run once, so the zero above comes from the conditions and
    // not from a broken setup.
    button->SetIsEnabled(true);
    UICamera::Click(button->gameObject(), 0);
    EXPECT_EQ(runs, 1);
}

TEST_F(UIButtonTest, ThrowingPressDelegateLeavesNoCurrentButtonAndOtherButtonsStillClick) {
    UIButton* broken = MakeButton("broken");
    UIButton* working = MakeButton("working");
    // The exception must end inside the kit: it is logged and the current button is cleared. If
    // `broken` stayed current, the click on `working` below would be refused.
    broken->onPress.emplace_back([] { throw std::runtime_error("press handler failed"); });
    int clicks = 0;
    working->onClick.emplace_back([&] { ++clicks; });
    Step(1.0);

    UICamera::Press(broken->gameObject());
    UICamera::Release();

    EXPECT_EQ(UIButton::current(), nullptr);
    EXPECT_EQ(log.Count(LogType::Exception, "press handler failed"), 1);
    UICamera::Click(working->gameObject());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIButtonTest, ThrowingClickDelegateIsLoggedAndTheRestRunAsForAnAcceptedClick) {
    UIButton* button = MakeButton("button");
    std::vector<std::string> ran;
    // Records its name before it throws, so the list shows that it ran.
    button->onClick.emplace_back([&] {
        ran.push_back("first");
        throw std::runtime_error("click handler failed");
    });
    button->onClick.emplace_back(
        [&] { ran.push_back(UIButton::current()->DelayClick() ? "second delayed" : "second"); });
    Step(1.0);

    UICamera::Click(button->gameObject());
    EXPECT_EQ(UIButton::current(), nullptr);
    // 0.1 after the click at 1.0, inside the window. "second delayed" therefore proves that the
    // first click counted as accepted even though a delegate threw.
    Step(0.1);
    UICamera::Click(button->gameObject());

    EXPECT_EQ(log.Count(LogType::Exception, "click handler failed"), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "first", "second delayed"}));
}

TEST_F(UIButtonTest, TextLabelFindsAnInactiveGrandchildAndLooksAgainOnceItIsDestroyed) {
    UIButton* button = MakeButton("button");
    // Finding no label is not a lasting answer: the same button finds one further down, after it
    // has been added.
    EXPECT_EQ(button->textLabel(), nullptr);
    auto* child = Engine::GameObject::Create("frame", button->gameObject());
    auto* grandchild = Engine::GameObject::Create("txt", child);
    auto* first = grandchild->AddComponent<UILabel>();
    // The search must reach two levels down and include inactive objects, or the label would be
    // missed.
    grandchild->SetActive(false);

    EXPECT_EQ(button->textLabel(), first);
    EXPECT_EQ(button->textLabel(), first);

    // The label returned twice above dies with its object. The next call must not hand out that
    // old pointer but search again and find the new label under the same child.
    Engine::Object::Destroy(grandchild);
    auto* replacement = Engine::GameObject::Create("txt2", child)->AddComponent<UILabel>();
    EXPECT_EQ(button->textLabel(), replacement);
}

TEST_F(UIButtonTest, SetSpriteChangesOnlyAGivenDifferentSpriteName) {
    UIButton* button = MakeButton("button");
    auto* sprite = button->gameObject()->AddComponent<UISprite>();
    sprite->SetSpriteName("button_blue");

    // An empty name counts as no sprite given, so the current one stays.
    button->SetSprite("");
    EXPECT_EQ(sprite->spriteName(), "button_blue");
    button->SetSprite("button_gray");
    EXPECT_EQ(sprite->spriteName(), "button_gray");
}

}  // namespace
