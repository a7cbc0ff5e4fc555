#pragma once

// The input field's hold on the platform's on-screen keyboard: opening, polling and closing it
// sit here, so the field never touches the platform keyboard itself. One wrapper opens one
// keyboard; the field makes a new wrapper for each keyboard it asks for.
//
//   auto keyboard = std::make_shared<UITouchScreenKeyboard>();
//   keyboard->Open(input, UIInput::InputType::Standard, value, TouchScreenKeyboardType::Default,
//                  false, false, false, "Name");
//   if (keyboard->done()) Submit(keyboard->text());
//   keyboard->Close();
//
// Before Open (and after Close) there is no keyboard: the readers give "" or false and setting
// the text does nothing. Main thread only.

#include <memory>
#include <string>

#include "Platform/UIKit/TouchScreenKeyboard.h"
#include "Platform/UIKit/UIInput.h"

class UITouchScreenKeyboard {
public:
    UITouchScreenKeyboard() = default;
    UITouchScreenKeyboard(const UITouchScreenKeyboard&) = delete;
    UITouchScreenKeyboard& operator=(const UITouchScreenKeyboard&) = delete;

    // The platform keyboard's text.
    std::string text() const;
    void SetText(const std::string& value);
    // Whether the platform keyboard is shown.
    bool active() const;
    bool done() const;
    bool wasCanceled() const;
    // Whether this wrapper holds a keyboard (between Open and Close).
    bool isOpen() const { return _keyboard != nullptr; }

    // Opens the platform keyboard; a wrapper that already holds one keeps it and does nothing.
    // A Password field gets a secure, single-line keyboard without autocorrection whatever the
    // other arguments say; any other field autocorrection when AutoCorrect and not hidden,
    // `multiLine`, and `defaultText` as placeholder. `hideInput` sets the platform's switch that
    // hides the keyboard's own input line. `input` is not used.
    void Open(UIInput* input, UIInput::InputType inputType, const std::string& val,
              TouchScreenKeyboardType kt, bool inputShouldBeHidden, bool multiLine, bool hideInput,
              const std::string& defaultText);
    // Hides the keyboard and lets go of it; nothing when none is held.
    void Close();

    // The platform keyboard held, or null (tests and the host play the user's part on it).
    const std::shared_ptr<TouchScreenKeyboard>& keyboard() const { return _keyboard; }

private:
    std::shared_ptr<TouchScreenKeyboard> _keyboard;
};
