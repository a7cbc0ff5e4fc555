/*
 * Models each keyboard as a shared object with a status, and remembers the latest one in a
 * process-wide slot. Open and SetActive(true) claim the slot, while Finish and SetActive(false)
 * only change the status, so visible() has to check both. The slot does not own the keyboard: once
 * the caller drops the last pointer, visible() returns null.
 */
#include "Platform/UIKit/TouchScreenKeyboard.h"

#include "Platform/Engine/ResetRegistration.h"

namespace {

std::weak_ptr<TouchScreenKeyboard>& Visible() {
    static std::weak_ptr<TouchScreenKeyboard> visible;
    return visible;
}

}  // namespace

bool& TouchScreenKeyboard::hideInput() {
    static bool slot = false;
    return slot;
}

TouchScreenKeyboard::TouchScreenKeyboard(std::string text_, TouchScreenKeyboardType type, bool autocorrection,
                                         bool multiline, bool secure, bool alert, std::string placeholder)
    : text(std::move(text_)),
      mType(type),
      mAutocorrection(autocorrection),
      mMultiline(multiline),
      mSecure(secure),
      mAlert(alert),
      mPlaceholder(std::move(placeholder)) {}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string text, TouchScreenKeyboardType type,
                                                               bool autocorrection, bool multiline,
                                                               bool secure, bool alert,
                                                               std::string textPlaceholder) {
    // The platform shows one keyboard at a time: a new one takes the previous one's place.
    if (auto previous = Visible().lock()) {
        // A keyboard that already ended as Done or Canceled keeps that result; only one still
        // shown loses focus.
        if (previous->active()) previous->mStatus = Status::LostFocus;
    }
    auto keyboard = std::make_shared<TouchScreenKeyboard>(std::move(text), type, autocorrection, multiline,
                                                          secure, alert, std::move(textPlaceholder));
    Visible() = keyboard;
    return keyboard;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::visible() {
    auto keyboard = Visible().lock();
    // Closing a keyboard does not empty the slot, so a finished one may still be found here and is
    // filtered out by its status.
    return keyboard && keyboard->active() ? keyboard : nullptr;
}

void TouchScreenKeyboard::ResetForTests() {
    Visible().reset();
    hideInput() = false;
}

void TouchScreenKeyboard::SetActive(bool value) {
    if (value) {
        mStatus = Status::Visible;
        // Works only for a keyboard owned by a shared_ptr, as Open creates them; otherwise
        // weak_from_this is empty and so is the slot.
        Visible() = weak_from_this();
    } else if (mStatus == Status::Visible) {
        // Hiding a keyboard that has already ended leaves its Done or Canceled in place.
        mStatus = Status::LostFocus;
    }
}

void TouchScreenKeyboard::Finish(Status status) {
    // The first result wins: Finish(Canceled) after Finish(Done) leaves Done. Passing Visible
    // changes nothing, so this cannot reopen a keyboard.
    if (mStatus == Status::Visible && status != Status::Visible) mStatus = status;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "TouchScreenKeyboard",
                                       &TouchScreenKeyboard::ResetForTests};

}  // namespace
