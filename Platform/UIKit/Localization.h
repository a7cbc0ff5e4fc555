#pragma once

// The kit's localised texts: one dictionary of key -> text per language, one selected language.
//
// Data comes from `Set` (a dictionary for a language name) or is loaded when a language is
// selected: `loadFunction` (when set) or else the engine's text asset of the language's name
// gives a text of "key = value" lines (blanks around key and value trimmed, "\n" written as a
// backslash and n, lines without "=" ignored, the first line of a key wins).
//
// The selected language is kept in the preference "Language", read and written through the
// kit's preferences (UIPlayerPrefs). Until one is selected, the first look-up selects the
// language that preference names, "ChineseSimplified" when it is not stored. The stored name is
// outside input: it is used only when it is a known language (one with registered data, or a
// plain name of letters, digits, '_' and '-' whose data loads); otherwise the default is used
// and the stored value is left alone.
//
// `Format` fills a text's "{0}" items (Engine::Format); a text that does not fit its arguments
// is logged as an error, "string.Format(<count>): <key>", and the key is returned instead.
//
//   Localization::Set("English", {{"Yes", "Yes"}, {"Level", "Level {0}"}});
//   std::optional<std::string> yes = Localization::Get("Yes");   // "Yes"
//   Localization::Format("Level", 3, false);                     // "Level 3"
//
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/StringFormat.h"

class Localization {
public:
    using Dictionary = std::map<std::string, std::string>;
    // Returns the text of a language's data, or nothing when there is none.
    using LoadFunction = std::function<std::optional<std::string>(const std::string& language)>;

    static constexpr const char* kLanguagePreference = "Language";
    static constexpr const char* kDefaultLanguage = "ChineseSimplified";

    static LoadFunction& loadFunction();

    // The selected language, selecting the stored one first when none is selected yet ("" when
    // that one has no data).
    static std::string language();
    // Selects a language whose data is registered or can be loaded, and stores it in the
    // preference; false (and nothing changes) when it has no data. An empty name forgets the
    // selection and deletes the preference.
    static bool SetLanguage(const std::string& name);
    // Registers a language's dictionary and selects it.
    static void Set(const std::string& languageName, Dictionary dictionary);
    static bool localizationHasBeenSet();
    // Languages with registered data, in name order.
    static std::vector<std::string> knownLanguages();

    // The kit's look-up: the text of the key in the selected language. Nothing for an empty key
    // or when no language data is present (logged as an error); the key itself when the language
    // lacks it (logged as a warning when `warnIfMissing`).
    static std::optional<std::string> Get_Localize_Str(const std::string& key, bool warnIfMissing);
    // Get_Localize_Str(key, false): neither flag changes anything, so a missing key is not logged.
    static std::optional<std::string> Get(const std::string& key, bool warnIfMissing = true,
                                          bool langConvert = false);
    static bool Exists(const std::string& key);

    // The text of Get(key) formatted with the arguments; the key itself, with an error logged,
    // when it cannot be (no text, or a text that does not fit). `langConvert` has no effect.
    static std::string Format(const std::string& key, const Engine::FormatArg& parameter, bool langConvert);
    static std::string Format(const std::string& key, const Engine::FormatArg& arg0,
                              const Engine::FormatArg& arg1, bool langConvert);
    static std::string Format(const std::string& key, const Engine::FormatArg& arg0,
                              const Engine::FormatArg& arg1, const Engine::FormatArg& arg2, bool langConvert);
    static std::string Format(const std::string& key, bool langConvert,
                              const std::vector<Engine::FormatArg>& parameters);

    // Parses "key = value" lines into a dictionary.
    static Dictionary Parse(const std::string& text);

    // Forgets every dictionary, the selection and the load function (tests).
    static void ResetForTests();

private:
    struct State {
        std::map<std::string, Dictionary> languages;
        std::string selected;
        bool hasSelection = false;
    };
    static State& state();
    static bool Load(const std::string& name);
    // Whether a language name read from outside may be selected: it has data, or is a plain
    // name whose data loads.
    static bool IsKnownLanguage(const std::string& name);
    static std::string FormatWith(const std::string& key, std::span<const Engine::FormatArg> args,
                                  std::string_view logPrefix);
};
