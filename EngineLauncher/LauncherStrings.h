#pragma once

// The launcher's localised strings: the UI-string table, read once from the scene's text asset,
// and the language whose suffixed keys are tried first. A lookup of "Yes" reads "Yes_3", then
// "Yes", then gives "".
//
//   LauncherStrings strings;
//   strings.InitLanguage();
//   strings.Load(asset->text());
//   label->SetText(strings.FormatOrText(StringKeys::KEY_LOADCONFFAIL, args));
//
// Main thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/Engine/StringFormat.h"

class LauncherStrings {
public:
    using Table = std::unordered_map<std::string, std::string>;

    // The launcher ships one language: neither the stored preference nor the device language
    // changes the suffix.
    void InitLanguage() { languageIndex_ = 3; }
    int languageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index) { languageIndex_ = index; }

    // Reads the table from the UI-string text (Launcher::ParseUIString); a table already read
    // stays as it is.
    void Load(std::string_view text);
    const Table& table() const { return table_; }

    // The key's text in the language, else its plain text, else "".
    std::string Get(const std::string& key) const;
    // Raises Engine::FormatException when the text's format items do not fit the arguments.
    std::string Format(const std::string& key, std::span<const Engine::FormatArg> args) const;
    // Format for a text that is about to be shown: a format error is logged and the unformatted
    // text is returned, so a tip or label still shows something.
    std::string FormatOrText(const std::string& key, std::span<const Engine::FormatArg> args) const;
    // The download's progress text: the received share in percent (0 to 100) through
    // KEY_UPDATERESDOWNSYNC; a total of 0 counts as one byte.
    std::string DownloadProgress(int64_t received, int64_t total) const;

private:
    int languageIndex_ = 3;
    Table table_;
};
