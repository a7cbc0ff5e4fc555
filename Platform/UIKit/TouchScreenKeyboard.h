#pragma once

// The platform's on-screen keyboard, as the kit's input field drives it on phones. There is no
// real keyboard on the desktop: the host or a test plays the user's part on the open keyboard
// (Type, Finish), and can read what it was opened with.
//
//   auto keyboard = TouchScreenKeyboard::Open("", TouchScreenKeyboardType::Default, true, false);
//   keyboard->Type("hello");                                  // user side
//   keyboard->Finish(TouchScreenKeyboard::Status::Done);      // user side
//   if (keyboard->status() == TouchScreenKeyboard::Status::Done) Submit(keyboard->text);
//
// `hideInput` is the platform's process-wide switch that hides the keyboard's own input line.
// Main thread only.

#include <memory>
#include <string>

enum class TouchScreenKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
};

class TouchScreenKeyboard : public std::enable_shared_from_this<TouchScreenKeyboard> {
public:
    enum class Status { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

    static bool& hideInput();

    // Shows a new keyboard and makes it the visible one.
    static std::shared_ptr<TouchScreenKeyboard> Open(
        std::string text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
        bool autocorrection = true, bool multiline = false, bool secure = false, bool alert = false,
        std::string textPlaceholder = "");
    // The keyboard opened last, while it is still shown; null otherwise.
    static std::shared_ptr<TouchScreenKeyboard> visible();
    // Forgets the visible keyboard and clears `hideInput` (tests).
    static void ResetForTests();

    // The text in the keyboard's input line.
    std::string text;

    bool active() const { return mStatus == Status::Visible; }
    // Hiding a shown keyboard leaves it with status LostFocus; showing it again makes it Visible.
    void SetActive(bool value);
    Status status() const { return mStatus; }

    TouchScreenKeyboardType type() const { return mType; }
    bool autocorrection() const { return mAutocorrection; }
    bool multiline() const { return mMultiline; }
    bool secure() const { return mSecure; }
    bool alert() const { return mAlert; }
    const std::string& textPlaceholder() const { return mPlaceholder; }

    // The user's part: replaces the text, or closes the keyboard with Done or Canceled.
    void Type(std::string value) { text = std::move(value); }
    void Finish(Status status);

    TouchScreenKeyboard(std::string text, TouchScreenKeyboardType type, bool autocorrection, bool multiline,
                        bool secure, bool alert, std::string placeholder);

private:
    Status mStatus = Status::Visible;
    TouchScreenKeyboardType mType;
    bool mAutocorrection;
    bool mMultiline;
    bool mSecure;
    bool mAlert;
    std::string mPlaceholder;
};
