#pragma once

// The kit's localised texts: one dictionary of key -> text per language, one selected language.
//
// Data comes from `Set` (a dictionary for a language name) or is loaded when a language is
// selected: `loadFunction` (when set) or else the engine's text asset of the language's name
// gives a text of "key = value" lines (blanks around key and value trimmed, "\n" written as a
// backslash and n, lines without "=" ignored, the first line of a key wins).
//
// The selected language is kept in the preference "Language". Until one is selected, the first
// look-up selects the language that preference names, "English" when it is not stored.
//
//   Localization::Set("English", {{"Yes", "Yes"}, {"No", "No"}});
//   std::optional<std::string> yes = Localization::Get("Yes");   // "Yes"
//   Localization::Get("Missing");                                 // "Missing", with a warning
//
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Localization {
public:
    using Dictionary = std::map<std::string, std::string>;
    // Returns the text of a language's data, or nothing when there is none.
    using LoadFunction = std::function<std::optional<std::string>(const std::string& language)>;

    static constexpr const char* kLanguagePreference = "Language";
    static constexpr const char* kDefaultLanguage = "English";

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

    // The text of the key in the selected language. Nothing for an empty key or when no language
    // data is present (logged as an error); the key itself when the language lacks it (logged as
    // a warning when `warnIfMissing`).
    static std::optional<std::string> Get(const std::string& key, bool warnIfMissing = true);
    static bool Exists(const std::string& key);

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
};
