#pragma once

// An input field: a value shown in a label (the default text while empty and not selected), with
// submit and change delegates, an optional saved value in the preferences, and on phones the
// on-screen keyboard flow.
//
// Keyboard flow, once per frame (Update) while the field is selected, on the IPhonePlayer,
// Android and WebGLPlayer platforms. The process has one open keyboard, held through its wrapper
// `mKeyboard` (UITouchScreenKeyboard):
//   1. No keyboard open: the text handed over is "|" when the input should be hidden, else the
//      value (and the selection start moves to its end). The field notes that it waits for the
//      keyboard, makes a wrapper, stores it in `mKeyboard` and opens it with its input type, that
//      text, its keyboard type, whether the input should be hidden, multi-line when its label is
//      and `hideInput` is off, hide-input as whether the input should be hidden, and the default
//      text (UITouchScreenKeyboard::Open says what each input type gets).
//   2. A keyboard open: while it is active and not done the field takes its text from it; once
//      it is done or no longer active, the field submits unless the keyboard was cancelled,
//      closes the keyboard, empties `mKeyboard`, deselects itself and clears its cached text.
//   Setting the value while a keyboard is open writes it to the keyboard; deselecting the field
//   closes the keyboard and empties `mKeyboard`.
//
// The saved value goes through the kit's preferences (UIPlayerPrefs). A Password field never
// keeps its value there, whatever `savedAs` says, and reads none back.
//
// A field whose input should be hidden (`hideInput` on a single-line, non-password field) hands
// the keyboard a lone "|" and reads its typing as edits around it: text after the "|" is added
// to the value, a deleted "|" removes the value's last code point.
//
//   input->label = label;
//   input->savedAs = "LastServer";
//   EventDelegate::Add(input->onSubmit, EventDelegate(this, "OnSubmit", [this] { OnSubmit(); }));

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/EventDelegate.h"
#include "Platform/UIKit/TouchScreenKeyboard.h"
#include "Platform/UIKit/UIEventReceiver.h"

class UILabel;
class UITouchScreenKeyboard;

class UIInput : public Engine::MonoBehaviour, public UIEventReceiver {
public:
    enum class InputType { Standard, AutoCorrect, Password };

    // The field whose onSubmit or onChange delegates are running.
    static UIInput*& current();
    // The keyboard open for the selected field, shared by all fields of the process.
    static std::shared_ptr<UITouchScreenKeyboard>& mKeyboard();

    // The selected field, or null.
    static UIInput* selection();

    UIInput() = default;
    UIInput(const UIInput&) = default;

    Engine::WeakRef<UILabel> label;
    InputType inputType = InputType::Standard;
    TouchScreenKeyboardType keyboardType = TouchScreenKeyboardType::Default;
    bool hideInput = false;
    // 0 means no limit; counted in code points.
    int characterLimit = 0;
    // The preference key the value is kept under; empty means not kept (never for a Password).
    std::string savedAs;
    std::vector<EventDelegate> onSubmit;
    std::vector<EventDelegate> onChange;

    const std::string& value() const { return mValue; }
    void SetValue(const std::string& value);
    // Shown while the value is empty and the field is not selected; the label's text at start
    // when left empty.
    const std::string& defaultText() const { return mDefaultText; }
    void SetDefaultText(const std::string& value);

    bool isSelected() const { return selection() == this; }
    void SetIsSelected(bool value);
    bool inputShouldBeHidden() const;
    // Whether the field is waiting for a keyboard it asked for.
    bool waitingForKeyboard() const { return mWaitForKeyboard; }

    // Runs onSubmit and keeps the value under `savedAs`.
    void Submit();
    void SaveToPlayerPrefs(const std::string& value) const;

    void OnSelect(bool selected) override;

    // Closes the keyboard and forgets the selection (tests).
    static void ResetForTests();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    static bool UsesTouchKeyboard();
    void Init();
    void OnSelectEvent();
    void OnDeselectEvent();
    void UpdateKeyboard();
    void TakeKeyboardText(const std::string& text);
    // Stores a new value (cut to the limit), shows it and runs onChange when it changed.
    void ApplyValue(const std::string& value);
    void UpdateLabel();
    void ExecuteOnChange();

    std::string mValue;
    std::string mDefaultText;
    std::string mCached;
    bool mDoInit = true;
    bool mWaitForKeyboard = false;
    size_t mSelectionStart = 0;
    size_t mSelectionEnd = 0;
};
