/*
 * Supplies the launcher's texts and shows them in the tip window and on the loading line. A text
 * asset of key=value lines is parsed once into a table, and lookups try the key with the language
 * suffix before the bare key, so InitLanguage and InitUIString have to run before texts are
 * requested. The tip window has one layout for one or two buttons and a single pair of stored
 * actions, which the click handlers run.
 */
#include <algorithm>
#include <array>
#include <string>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::Extensions::LogUtils;

namespace {

// The UTF-8 forms of the white space beyond ASCII that a string table may carry around its
// texts (no-break, ideographic and the other typographic spaces, the line separators).
constexpr std::array<std::string_view, 18> kWideSpaces{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE3\x80\x80"};
// U+205F, the medium mathematical space, completes the set.
constexpr std::string_view kMathSpace = "\xE2\x81\x9F";

// Returns the byte length of one white space character at the start, or 0 if there is none.
// TrimText repeats the call until it gets 0, so a mix of ASCII and multi-byte spaces is removed
// character by character.
size_t WideSpaceAtStart(std::string_view text) {
    if (!text.empty() && Engine::TextUtil::IsWhiteSpace(text.front())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.starts_with(space)) return space.size();
    }
    return text.starts_with(kMathSpace) ? kMathSpace.size() : 0;
}

// Mirror of WideSpaceAtStart. Matching whole sequences matters here: cutting single bytes from the
// end could split a UTF-8 character.
size_t WideSpaceAtEnd(std::string_view text) {
    if (!text.empty() && Engine::TextUtil::IsWhiteSpace(text.back())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.ends_with(space)) return space.size();
    }
    return text.ends_with(kMathSpace) ? kMathSpace.size() : 0;
}

// Trims white space as the platform's string trim does: ASCII white space and the Unicode
// space and separator characters.
std::string_view TrimText(std::string_view text) {
    while (size_t n = WideSpaceAtStart(text)) text.remove_prefix(n);
    while (size_t n = WideSpaceAtEnd(text)) text.remove_suffix(n);
    return text;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches at every position and
// the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

// Adds the entries of a string file to the table. A line "Yes_3 = OK<br>now=note" gives the key
// "Yes_3" and the text "OK", a line break, "now". Lines without '=' are skipped, and a key already
// in the table keeps its first text.
void ready::ParseUIString(std::string_view text, std::unordered_map<std::string, std::string>& table) {
    std::string clean(text);
    // Dropping carriage returns makes files with Windows and Unix line ends parse alike. The views
    // below point into this copy, so it must stay unchanged while they are in use.
    clean.erase(std::remove(clean.begin(), clean.end(), '\r'), clean.end());
    std::string_view rest(clean);
    while (true) {
        const size_t end = rest.find('\n');
        // On the last line there is no line feed and the end is npos, so substr takes everything
        // that is left and the line still counts.
        const std::string_view line = rest.substr(0, end);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            std::string key(TrimText(line.substr(0, equals)));
            std::string_view value = line.substr(equals + 1);
            // Whatever follows a second '=' is not part of the text.
            value = value.substr(0, value.find('='));
            if (!table.contains(key)) {
                // Trimmed before the markers are replaced, so a line break written at the edge of
                // a text survives.
                std::string entry(TrimText(value));
                ReplaceAll(entry, "<br>", "\n");
                // This matches a backslash followed by the letter n, as typed in the file, not a
                // real line feed.
                ReplaceAll(entry, "\\n", "\n");
                table.emplace(std::move(key), std::move(entry));
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

void ready::InitLanguage() {
    // The launcher ships one language: neither the stored preference nor the device language
    // changes the suffix.
    languageIndex = 3;
}

void ready::InitUIString() {
    // A filled table is kept, so repeated calls cost nothing. It stays empty if the asset is
    // missing, and a later call tries again.
    if (!dictUIString.empty()) return;
    const Engine::TextAsset* asset = assetUIString.get();
    if (asset == nullptr) return;
    ParseUIString(asset->text(), dictUIString);
}

// With language index 3, "Yes" is looked up as "Yes_3" first and then as "Yes". An unknown key
// gives an empty string, not an error.
std::string ready::GetStringByKey(const std::string& key) const {
    if (auto it = dictUIString.find(key + "_" + std::to_string(languageIndex)); it != dictUIString.end()) {
        return it->second;
    }
    if (auto it = dictUIString.find(key); it != dictUIString.end()) return it->second;
    return {};
}

// A missing text returns empty without formatting. A malformed template raises FormatException,
// which FormatStringByKeyOrText catches.
std::string ready::FormatStringByKey(const std::string& key, std::span<const Engine::FormatArg> args) const {
    const std::string text = GetStringByKey(key);
    if (text.empty()) return {};
    return Engine::StringFormat::Format(text, args);
}

std::string ready::FormatStringByKeyOrText(const std::string& key,
                                           std::span<const Engine::FormatArg> args) const {
    try {
        return FormatStringByKey(key, args);
    } catch (const Engine::FormatException& e) {
        LogUtils::LogError("FormatStringByKey " + Engine::LogText::Escape(key) + ": " + e.what());
        // Falls back to the unformatted text, placeholders included, so the user still sees a
        // message.
        return GetStringByKey(key);
    }
}

void ready::ShowTipCaption(const Engine::WeakRef<UIButton>& button, const char* name,
                           const std::string& text) {
    if (!button) return;  // reported when the component woke
    if (UILabel* label = ButtonTextLabel(button, name)) label->SetText(text);
}

// Common to both kinds of tip. The single confirm button and the YES/NO pair exclude each other,
// and a missing window or label is reported while the remaining parts are still set.
void ready::ShowTipLayout(const std::string& content, bool twoButtons) {
    if (auto* tip = goTip.get()) {
        tip->SetActive(true);
    } else {
        ReportMissing("goTip");
    }
    if (auto* label = lblTip.get()) {
        label->SetText(content);
    } else {
        ReportMissing("lblTip");
    }
    if (auto* button = btnTipConfirm.get()) button->gameObject()->SetActive(!twoButtons);
    if (auto* button = btnTipYES.get()) button->gameObject()->SetActive(twoButtons);
    if (auto* button = btnTipNO.get()) button->gameObject()->SetActive(twoButtons);
}

void ready::ShowSingleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 std::function<void()> callbackOk) {
    ShowTipLayout(content, /*twoButtons=*/false);
    ShowTipCaption(btnTipConfirm, "btnTipConfirm", strBtnOK);
    m_actionTipWindowsOk = std::move(callbackOk);
    // Clears the action of an earlier two-button tip, so it does not stay behind with the captures
    // it holds.
    m_actionTipWindowsCancel = nullptr;
}

void ready::ShowDoubleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 const std::string& strBtnCancel, std::function<void()> callbackOk,
                                 std::function<void()> callbackCancel) {
    ShowTipLayout(content, /*twoButtons=*/true);
    ShowTipCaption(btnTipYES, "btnTipYES", strBtnOK);
    ShowTipCaption(btnTipNO, "btnTipNO", strBtnCancel);
    // One pair of actions serves every tip: showing a new one replaces the answers of the tip
    // before it.
    m_actionTipWindowsOk = std::move(callbackOk);
    m_actionTipWindowsCancel = std::move(callbackCancel);
}

// Hides the window but keeps the stored actions; the next tip overwrites them.
void ready::HideTip() {
    if (auto* tip = goTip.get()) tip->SetActive(false);
}

// A click runs the stored action and leaves the window and the actions alone: each action
// decides whether the tip goes. The action is copied first, since it may store a new one.
void ready::OnBtnClickConfirm() {
    if (auto action = m_actionTipWindowsOk) action();
}

void ready::OnBtnClickYES() {
    if (auto action = m_actionTipWindowsOk) action();
}

void ready::OnBtnClickNO() {
    if (auto action = m_actionTipWindowsCancel) action();
}

void ready::OnConfirmExitApp() {
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void ready::TipStepByKey(const std::string& key) {
    if (auto* label = lblLoadingTip.get()) label->SetText(GetStringByKey(key));
}

void ready::HideTipStep() {
    if (auto* label = lblLoadingTip.get()) label->SetText(std::string());
}

void ready::OnNewVersionPointDownSync(int64_t nDownSize, int64_t nAllSize) {
    // A size of 0 would divide by zero below. Counted as one byte, it gives 0 percent before
    // anything has arrived and 100 afterwards.
    const int64_t total = nAllSize == 0 ? 1 : nAllSize;
    const float received = static_cast<float>(nDownSize) / 1024.0f / 1024.0f;
    const float all = static_cast<float>(total) / 1024.0f / 1024.0f;
    const float ratio = received / all;
    // 5 MB of 20 MB gives a ratio of 0.25 and thus 25. The clamp holds the display at 100 when
    // more arrives than was announced.
    const float percent = std::clamp(ratio, 0.0f, 1.0f) * 100.0f;
    UILabel* label = lblLoadingTip.get();
    if (label == nullptr) {
        ReportMissing("lblLoadingTip");
        return;
    }
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(percent)};
    label->SetText(FormatStringByKeyOrText(KEY_UPDATERESDOWNSYNC, args));
}
