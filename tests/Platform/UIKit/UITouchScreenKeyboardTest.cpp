/*
 * Checks the wrapper that turns an input field's settings into a platform touch keyboard, first by
 * calling it directly and then through a whole field. The wrapper chooses the keyboard's options
 * on Open, passes text and status through while it holds the keyboard, and lets go on Close. The
 * visible keyboard, its hide-input flag and the field's current wrapper are shared outside any one
 * object, so the table tests close the wrapper or deselect the field before the next row.
 */
#include <memory>
#include <string>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITouchScreenKeyboard.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using InputType = UIInput::InputType;
using UIKitTesting::UIKitTestBase;

// Fields built here all report to one submit counter, so a test that builds several must reset it
// between them.
class UITouchScreenKeyboardTest : public UIKitTestBase {
protected:
    // An input field on a phone, with a label, selected and stepped once so it opens its keyboard.
    UIInput* OpenField(InputType type, bool hideInput, bool multiLineLabel, const std::string& value) {
        Engine::ApplicationSettings settings = Engine::Application::settings();
        settings.platform = Engine::RuntimePlatform::Android;
        Engine::Application::Configure(settings);
        auto* go = Engine::GameObject::Create("Input");
        auto* labelObject = Engine::GameObject::Create("Label", go);
        auto* l = labelObject->AddComponent<UILabel>();
        l->SetMultiLine(multiLineLabel);
        auto* input = go->AddComponent<UIInput>();
        input->label = l;
        input->inputType = type;
        input->hideInput = hideInput;
        input->keyboardType = TouchScreenKeyboardType::EmailAddress;
        input->SetDefaultText("Name");
        input->SetValue(value);
        EventDelegate::Add(input->onSubmit, EventDelegate([this] { ++submits; }));
        input->SetIsSelected(true);
        Step();
        return input;
    }

    int submits = 0;
};

// Password gives a secure, single-line keyboard with no placeholder, even when multi-line is asked
// for. Autocorrection needs the AutoCorrect type and an input that is not to be hidden. A standard
// field is multi-line just when asked.
TEST_F(UITouchScreenKeyboardTest, OpenPassesTheOptionsEachInputTypeGets) {
    struct Case {
        const char* name;
        InputType type;
        bool inputShouldBeHidden;
        bool multiLine;
        bool hideInput;
        bool autocorrection;
        bool multiline;
        bool secure;
        const char* placeholder;
    };
    const Case cases[] = {
        {"standard", InputType::Standard, false, false, false, false, false, false, "Hint"},
        {"standard multi-line", InputType::Standard, false, true, false, false, true, false, "Hint"},
        {"autocorrect", InputType::AutoCorrect, false, false, false, true, false, false, "Hint"},
        {"autocorrect hidden", InputType::AutoCorrect, true, false, true, false, false, false, "Hint"},
        {"password ignores multi-line", InputType::Password, false, true, false, false, false, true, ""},
        {"password hidden", InputType::Password, true, true, true, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared flag starts as the opposite of what the row wants, so the check below passes
        // only if Open wrote it.
        TouchScreenKeyboard::hideInput() = !c.hideInput;
        UITouchScreenKeyboard wrapper;
        wrapper.Open(nullptr, c.type, "abc", TouchScreenKeyboardType::URL, c.inputShouldBeHidden, c.multiLine,
                     c.hideInput, "Hint");
        ASSERT_TRUE(wrapper.isOpen());
        const auto keyboard = wrapper.keyboard();
        EXPECT_EQ(keyboard->text, "abc");
        EXPECT_EQ(keyboard->type(), TouchScreenKeyboardType::URL);
        EXPECT_EQ(keyboard->autocorrection(), c.autocorrection);
        EXPECT_EQ(keyboard->multiline(), c.multiline);
        EXPECT_EQ(keyboard->secure(), c.secure);
        EXPECT_FALSE(keyboard->alert());
        EXPECT_EQ(keyboard->textPlaceholder(), c.placeholder);
        EXPECT_EQ(TouchScreenKeyboard::hideInput(), c.hideInput);
        EXPECT_TRUE(wrapper.active());
        wrapper.Close();
    }
}

// A wrapper that has not been opened holds no keyboard. Its readers then answer with empty text or
// false, SetText drops its text, and Close changes nothing.
TEST_F(UITouchScreenKeyboardTest, BeforeOpenTheReadersAreEmptyAndTheWriterDoesNothing) {
    UITouchScreenKeyboard wrapper;
    wrapper.SetText("typed");
    EXPECT_EQ(wrapper.text(), "");
    EXPECT_FALSE(wrapper.active());
    EXPECT_FALSE(wrapper.done());
    EXPECT_FALSE(wrapper.wasCanceled());
    EXPECT_FALSE(wrapper.isOpen());
    EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);
    wrapper.Close();
    EXPECT_FALSE(wrapper.isOpen());
}

// Open does nothing while the wrapper holds a keyboard: the first one keeps its text and options,
// and the shared hide-input flag is not touched either. To get other options a caller has to Close
// first.
TEST_F(UITouchScreenKeyboardTest, ASecondOpenKeepsTheFirstKeyboard) {
    UITouchScreenKeyboard wrapper;
    wrapper.Open(nullptr, InputType::Standard, "first", TouchScreenKeyboardType::Default, false, false, false,
                 "");
    const auto first = wrapper.keyboard();
    wrapper.Open(nullptr, InputType::Password, "second", TouchScreenKeyboardType::NumberPad, false, false,
                 true, "");
    EXPECT_EQ(wrapper.keyboard(), first);
    EXPECT_EQ(wrapper.text(), "first");
    EXPECT_FALSE(first->secure());
    EXPECT_TRUE(wrapper.active());
    EXPECT_FALSE(TouchScreenKeyboard::hideInput());
    EXPECT_EQ(TouchScreenKeyboard::visible(), first);
}

// Close deactivates the keyboard, which ends with LostFocus rather than Done or Canceled, and
// clears both the wrapper's hold and the shared visible keyboard.
TEST_F(UITouchScreenKeyboardTest, CloseHidesTheKeyboardOnceAndLetsGoOfIt) {
    UITouchScreenKeyboard wrapper;
    wrapper.Open(nullptr, InputType::Standard, "", TouchScreenKeyboardType::Default, false, false, false, "");
    const auto keyboard = wrapper.keyboard();
    wrapper.Close();
    EXPECT_FALSE(keyboard->active());
    EXPECT_EQ(keyboard->status(), TouchScreenKeyboard::Status::LostFocus);
    EXPECT_FALSE(wrapper.isOpen());
    EXPECT_EQ(TouchScreenKeyboard::visible(), nullptr);

    // The test's own handle revives the keyboard after the wrapper let go. A second Close that
    // still reached it would turn it off again.
    keyboard->SetActive(true);
    wrapper.Close();
    EXPECT_TRUE(keyboard->active());
}

// The readers ask the platform keyboard instead of a stored copy, so typing and cancelling show at
// once, and SetText writes straight to that keyboard.
TEST_F(UITouchScreenKeyboardTest, ReadersFollowThePlatformKeyboard) {
    UITouchScreenKeyboard wrapper;
    wrapper.Open(nullptr, InputType::Standard, "", TouchScreenKeyboardType::Default, false, false, false, "");
    wrapper.keyboard()->Type("hello");
    EXPECT_EQ(wrapper.text(), "hello");
    wrapper.SetText("set");
    EXPECT_EQ(wrapper.keyboard()->text, "set");
    wrapper.keyboard()->Finish(TouchScreenKeyboard::Status::Canceled);
    EXPECT_TRUE(wrapper.wasCanceled());
    EXPECT_FALSE(wrapper.done());
    EXPECT_FALSE(wrapper.active());
}

// The field's settings pass through the wrapper's rules, with its default text as the placeholder.
// When the input is hidden, the keyboard is handed "|" in place of the field's value.
TEST_F(UITouchScreenKeyboardTest, AFieldOpensItsKeyboardThroughTheWrapper) {
    struct Case {
        const char* name;
        InputType type;
        bool hideInput;
        bool multiLineLabel;
        const char* handed;
        bool autocorrection;
        bool multiline;
        bool secure;
        bool hidden;
    };
    const Case cases[] = {
        {"standard", InputType::Standard, false, false, "typed", false, false, false, false},
        {"multi-line label", InputType::Standard, false, true, "typed", false, true, false, false},
        {"autocorrect", InputType::AutoCorrect, false, false, "typed", true, false, false, false},
        {"autocorrect hidden", InputType::AutoCorrect, true, false, "|", false, false, false, true},
        {"password", InputType::Password, false, true, "typed", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIInput* input = OpenField(c.type, c.hideInput, c.multiLineLabel, "typed");
        const auto wrapper = UIInput::mKeyboard();
        ASSERT_NE(wrapper, nullptr);
        EXPECT_TRUE(input->waitingForKeyboard());
        const auto keyboard = wrapper->keyboard();
        EXPECT_EQ(keyboard->text, c.handed);
        EXPECT_EQ(keyboard->type(), TouchScreenKeyboardType::EmailAddress);
        EXPECT_EQ(keyboard->autocorrection(), c.autocorrection);
        EXPECT_EQ(keyboard->multiline(), c.multiline);
        EXPECT_EQ(keyboard->secure(), c.secure);
        EXPECT_EQ(keyboard->textPlaceholder(), c.secure ? "" : "Name");
        EXPECT_EQ(TouchScreenKeyboard::hideInput(), c.hidden);
        // Deselecting closes the keyboard and clears the shared wrapper, so the next row's field
        // opens its own.
        input->SetIsSelected(false);
        EXPECT_EQ(UIInput::mKeyboard(), nullptr);
        EXPECT_FALSE(keyboard->active());
        Engine::Object::Destroy(input->gameObject());
    }
}

// The field follows the keyboard on its frames: one Step copies the typed text into the value, and
// a later one acts on the final status. Both endings close the wrapper and deselect the field, but
// only Done runs onSubmit.
TEST_F(UITouchScreenKeyboardTest, DoneSubmitsAndCancelDoesNot) {
    struct Case {
        TouchScreenKeyboard::Status status;
        int submits;
    };
    const Case cases[] = {{TouchScreenKeyboard::Status::Done, 1}, {TouchScreenKeyboard::Status::Canceled, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        submits = 0;
        UIInput* input = OpenField(InputType::Standard, false, false, "");
        const auto wrapper = UIInput::mKeyboard();
        ASSERT_NE(wrapper, nullptr);
        wrapper->keyboard()->Type("ada");
        Step();
        EXPECT_EQ(input->value(), "ada");
        // The other direction needs no frame: a value set on the field is in the keyboard at once.
        input->SetValue("ada2");
        EXPECT_EQ(wrapper->text(), "ada2");
        wrapper->keyboard()->Finish(c.status);
        Step();
        EXPECT_EQ(submits, c.submits);
        EXPECT_EQ(UIInput::mKeyboard(), nullptr);
        EXPECT_FALSE(wrapper->isOpen());
        EXPECT_FALSE(input->isSelected());
        Engine::Object::Destroy(input->gameObject());
    }
}

}  // namespace
