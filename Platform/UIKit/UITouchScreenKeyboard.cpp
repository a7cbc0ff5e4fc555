/*
 * Forwards the input field's calls to one platform keyboard held by shared pointer, with harmless
 * defaults while none is held. Text and status must be read before Close, because afterwards done
 * and wasCanceled both give false.
 */
#include "Platform/UIKit/UITouchScreenKeyboard.h"

std::string UITouchScreenKeyboard::text() const { return _keyboard ? _keyboard->text : std::string(); }

void UITouchScreenKeyboard::SetText(const std::string& value) {
    if (_keyboard) _keyboard->text = value;
}

bool UITouchScreenKeyboard::active() const { return _keyboard && _keyboard->active(); }

bool UITouchScreenKeyboard::done() const {
    return _keyboard && _keyboard->status() == TouchScreenKeyboard::Status::Done;
}

bool UITouchScreenKeyboard::wasCanceled() const {
    return _keyboard && _keyboard->status() == TouchScreenKeyboard::Status::Canceled;
}

void UITouchScreenKeyboard::Open(UIInput*, UIInput::InputType inputType, const std::string& val,
                                 TouchScreenKeyboardType kt, bool inputShouldBeHidden, bool multiLine,
                                 bool hideInput, const std::string& defaultText) {
    if (_keyboard) return;
    // A platform-wide switch, set before opening and for password fields too.
    TouchScreenKeyboard::hideInput() = hideInput;
    if (inputType == UIInput::InputType::Password) {
        // The placeholder is not passed on for a password.
        _keyboard = TouchScreenKeyboard::Open(val, kt, false, false, true);
        return;
    }
    _keyboard = TouchScreenKeyboard::Open(
        val, kt, inputType == UIInput::InputType::AutoCorrect && !inputShouldBeHidden, multiLine, false,
        false, defaultText);
}

void UITouchScreenKeyboard::Close() {
    if (!_keyboard) return;
    // Hidden explicitly, since a pointer copied from keyboard() can keep the object alive after
    // the release.
    _keyboard->SetActive(false);
    _keyboard = nullptr;
}
