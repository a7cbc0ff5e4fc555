/*
 * Runs an input field from its first value through selection and typing to submission. Text from
 * SetValue and from the on-screen keyboard meets in ApplyValue, which cuts it to the limit, shows
 * it and runs onChange. The selected field, the open keyboard and the field whose delegates are
 * running are slots shared by the whole process, so selecting one field first deselects the
 * previous one, which closes its keyboard. Init has to load the saved value and default text
 * before either is changed, so SetValue, SetDefaultText and selection call it themselves in case
 * they come before Start.
 */
#include "Platform/UIKit/UIInput.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Utf8.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPlayerPrefs.h"
#include "Platform/UIKit/UITouchScreenKeyboard.h"

namespace {

Engine::WeakRef<UIInput>& Selected() {
    static Engine::WeakRef<UIInput> selected;
    return selected;
}

// Clears the current-field slot on every path, so a throwing delegate cannot leave it set.
class CurrentInputScope {
public:
    explicit CurrentInputScope(UIInput* input) { UIInput::current() = input; }
    ~CurrentInputScope() { UIInput::current() = nullptr; }
    CurrentInputScope(const CurrentInputScope&) = delete;
    CurrentInputScope& operator=(const CurrentInputScope&) = delete;
};

// NextCodePoint moves pos past one code point, so the count is in characters rather than bytes:
// "aé" is three bytes but counts as 2.
size_t CodePoints(const std::string& text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) Engine::Utf8::NextCodePoint(text, pos);
    return count;
}

// The cut falls on a code point boundary, so a multi-byte character is never split; a limit past
// the end gives the whole text.
std::string FirstCodePoints(const std::string& text, size_t limit) {
    size_t pos = 0;
    for (size_t i = 0; i < limit && pos < text.size(); ++i) Engine::Utf8::NextCodePoint(text, pos);
    return text.substr(0, pos);
}

std::string DropLastCodePoint(const std::string& text) {
    const size_t count = CodePoints(text);
    return count == 0 ? text : FirstCodePoints(text, count - 1);
}

}  // namespace

std::shared_ptr<UITouchScreenKeyboard>& UIInput::mKeyboard() {
    static std::shared_ptr<UITouchScreenKeyboard> slot;
    return slot;
}

UIInput*& UIInput::current() {
    static UIInput* slot = nullptr;
    return slot;
}

UIInput* UIInput::selection() { return Selected().get(); }

bool UIInput::UsesTouchKeyboard() {
    const Engine::RuntimePlatform platform = Engine::Application::platform();
    return platform == Engine::RuntimePlatform::IPhonePlayer ||
           platform == Engine::RuntimePlatform::Android || platform == Engine::RuntimePlatform::WebGLPlayer;
}

bool UIInput::inputShouldBeHidden() const {
    const UILabel* l = label.get();
    return hideInput && l != nullptr && !l->multiLine() && inputType != InputType::Password;
}

// Runs once. The label's own text has to be taken as the default before UpdateLabel writes over
// it, and the saved value goes straight into mValue, so loading it does not run onChange.
void UIInput::Init() {
    if (!mDoInit) return;
    mDoInit = false;
    if (UILabel* l = label.get(); l != nullptr && mDefaultText.empty()) mDefaultText = l->text();
    if (!savedAs.empty() && inputType != InputType::Password && UIPlayerPrefs::HasKey(savedAs))
        mValue = UIPlayerPrefs::GetString(savedAs, "");
    UpdateLabel();
}

void UIInput::Start() { Init(); }

void UIInput::SetDefaultText(const std::string& value) {
    // With Init done first, an empty default set here stays empty instead of being replaced later
    // by the label's text.
    if (mDoInit) Init();
    mDefaultText = value;
    UpdateLabel();
}

void UIInput::SetValue(const std::string& value) {
    if (mDoInit) Init();
    // The keyboard slot is shared, so only the selected field may write to it.
    if (mKeyboard() && isSelected()) mKeyboard()->SetText(value);
    ApplyValue(value);
}

void UIInput::ApplyValue(const std::string& value) {
    std::string limited = value;
    if (characterLimit > 0 && CodePoints(limited) > static_cast<size_t>(characterLimit)) {
        limited = FirstCodePoints(limited, static_cast<size_t>(characterLimit));
    }
    // The comparison comes after the cut: with a limit of 4 and the value "abcd", typing "abcde"
    // is cut back to "abcd" and onChange does not run.
    if (limited == mValue) return;
    mValue = std::move(limited);
    mSelectionStart = mSelectionEnd = mValue.size();
    UpdateLabel();
    ExecuteOnChange();
}

void UIInput::UpdateLabel() {
    UILabel* l = label.get();
    if (l == nullptr) return;
    if (mValue.empty() && !isSelected()) {
        l->SetText(mDefaultText);
    } else if (inputType == InputType::Password) {
        // One star per code point, so a multi-byte character does not show as several.
        l->SetText(std::string(CodePoints(mValue), '*'));
    } else {
        l->SetText(mValue);
    }
}

void UIInput::ExecuteOnChange() {
    // A value set from inside a running delegate is stored and shown but does not run onChange
    // again, which keeps a delegate that sets the value from recursing. The slot is shared, so
    // this also holds across fields.
    if (current() != nullptr) return;
    CurrentInputScope scope(this);
    EventDelegate::Execute(onChange);
}

void UIInput::Submit() {
    {
        CurrentInputScope scope(this);
        EventDelegate::Execute(onSubmit);
    }
    // Read after the delegates have run, so a value they set is the one saved; if they empty the
    // field, the key is deleted.
    SaveToPlayerPrefs(mValue);
}

void UIInput::SaveToPlayerPrefs(const std::string& value) const {
    // A password kept in the preferences would sit there in clear text.
    if (savedAs.empty() || inputType == InputType::Password) return;
    if (value.empty()) {
        UIPlayerPrefs::DeleteKey(savedAs);
    } else {
        UIPlayerPrefs::SetString(savedAs, value);
    }
}

void UIInput::SetIsSelected(bool value) {
    if (value) {
        OnSelectEvent();
    } else {
        OnDeselectEvent();
    }
}

void UIInput::OnSelect(bool selected) { SetIsSelected(selected); }

void UIInput::OnSelectEvent() {
    if (mDoInit) Init();
    if (isSelected()) return;
    // The previous field must go before the slot is taken, because OnDeselectEvent does nothing
    // for a field that is no longer selected.
    if (UIInput* previous = selection()) previous->OnDeselectEvent();
    Selected() = this;
    mSelectionStart = mSelectionEnd = mValue.size();
    UpdateLabel();
}

void UIInput::OnDeselectEvent() {
    // Keeps a field that is not selected, for example one being disabled, from closing another
    // field's keyboard.
    if (!isSelected()) return;
    if (mKeyboard()) {
        mKeyboard()->Close();
        mKeyboard() = nullptr;
    }
    mWaitForKeyboard = false;
    // Cleared before UpdateLabel, which shows the default text of an empty field only once it is
    // not selected.
    Selected().reset();
    UpdateLabel();
    SaveToPlayerPrefs(mValue);
}

void UIInput::OnDisable() { OnDeselectEvent(); }

void UIInput::Update() {
    if (!isSelected() || !UsesTouchKeyboard()) return;
    UpdateKeyboard();
}

void UIInput::UpdateKeyboard() {
    if (!mKeyboard()) {
        const bool hidden = inputShouldBeHidden();
        std::string handed;
        if (hidden) {
            handed = "|";
        } else {
            handed = mValue;
            mSelectionStart = mSelectionEnd;
        }
        mWaitForKeyboard = true;
        const UILabel* l = label.get();
        const bool multiLine = l != nullptr && l->multiLine() && !hideInput;
        auto keyboard = std::make_shared<UITouchScreenKeyboard>();
        mKeyboard() = keyboard;
        keyboard->Open(this, inputType, handed, keyboardType, hidden, multiLine, hidden, mDefaultText);
        return;
    }
    // This copy keeps the wrapper alive while delegates run below, since they may deselect the
    // field and empty the slot.
    std::shared_ptr<UITouchScreenKeyboard> keyboard = mKeyboard();
    if (keyboard->active()) mWaitForKeyboard = false;
    const bool done = keyboard->done();
    if (keyboard->active() && !done) TakeKeyboardText(keyboard->text());
    if (done || !keyboard->active()) {
        if (!keyboard->wasCanceled()) Submit();
        keyboard->Close();
        if (mKeyboard() == keyboard) mKeyboard() = nullptr;
        // Does nothing when a submit delegate has already moved the selection to another field.
        SetIsSelected(false);
        mCached.clear();
    }
}

void UIInput::TakeKeyboardText(const std::string& text) {
    if (text == mCached) return;
    mCached = text;
    if (!inputShouldBeHidden()) {
        ApplyValue(text);
        return;
    }
    // The keyboard holds "|" plus what was typed since; an empty line means "|" was deleted.
    if (text.empty()) {
        ApplyValue(DropLastCodePoint(mValue));
    } else if (text != "|") {
        // With the value "ab" and "|c" on the keyboard, the new value is "abc". Text that has lost
        // its bar is added whole.
        ApplyValue(mValue + (text.front() == '|' ? text.substr(1) : text));
    }
    // Checked again because an onChange delegate may have deselected the field. The bar is put
    // back so that the next read holds only new typing, and caching it makes an untouched bar
    // count as no change.
    if (mKeyboard()) mKeyboard()->SetText("|");
    mCached = "|";
}

// Empties the slots directly instead of deselecting, so no value is saved and no label is
// rewritten.
void UIInput::ResetForTests() {
    if (mKeyboard()) mKeyboard()->Close();
    mKeyboard() = nullptr;
    current() = nullptr;
    Selected().reset();
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UIInput", &UIInput::ResetForTests};

}  // namespace
