/*
 * Turns text keys into texts through the selected language's dictionary. A look-up first calls
 * language(), which, while nothing is selected, reads the stored preference, checks it and loads
 * its data; the key is then searched in that dictionary, and the Format overloads pass the result
 * on to FormatWith. Dictionaries and the selection share one static state, and the load function
 * sits in its own slot. That function must be set before the first look-up that has to load data.
 */
#include "Platform/UIKit/Localization.h"

#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/UIKit/UIPlayerPrefs.h"

namespace {

// Every preference of the localisation goes through these two, so where they are kept is decided
// in one place.
std::string ReadLanguagePreference() {
    return UIPlayerPrefs::GetString(Localization::kLanguagePreference, Localization::kDefaultLanguage);
}

void WriteLanguagePreference(const std::string& name) {
    // An empty name deletes the key instead of storing an empty string, so the next read gives the
    // default language again.
    if (name.empty()) {
        UIPlayerPrefs::DeleteKey(Localization::kLanguagePreference);
    } else {
        UIPlayerPrefs::SetString(Localization::kLanguagePreference, name);
    }
}

// Language names are asset names: a stored value that is anything else (a path, control bytes,
// a name of unbounded length) never reaches the loader.
bool IsPlainLanguageName(const std::string& name) {
    // Counted in bytes. "zh_CN" passes, while "../x" fails at its first dot and any non-ASCII
    // letter fails at its first UTF-8 byte.
    constexpr size_t kMaxLength = 64;
    if (name.empty() || name.size() > kMaxLength) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

Localization::LoadFunction& Localization::loadFunction() {
    static Localization::LoadFunction slot;
    return slot;
}

Localization::State& Localization::state() {
    static State s;
    return s;
}

Localization::Dictionary Localization::Parse(const std::string& text) {
    Dictionary dictionary;
    size_t start = 0;
    // After the last line, start is size() + 1, which ends the loop: "a=1" has size 3, so end is 3
    // and start becomes 4. A text ending in a newline gives one more, empty line, which is skipped
    // for having no '='.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Removes the carriage return of a CRLF line end, which the blank trimming below would
        // leave on the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first '=' splits the line, so "a = b=c" gives the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only spaces and tabs pad a key or a value.
        const std::string_view entry = line;
        std::string key(Engine::TextUtil::Trim(entry.substr(0, equals), Engine::TextUtil::IsBlank));
        std::string value(Engine::TextUtil::Trim(entry.substr(equals + 1), Engine::TextUtil::IsBlank));
        // Turns the two characters backslash and n into one real line break, which a value cannot
        // hold directly because the text is split at line breaks. The search resumes just behind
        // each replacement.
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1)) {
            value.replace(at, 2, "\n");
        }
        // emplace leaves an existing key untouched; assigning here would let the last line of a
        // key win.
        dictionary.emplace(std::move(key), std::move(value));
    }
    return dictionary;
}

bool Localization::Load(const std::string& name) {
    State& s = state();
    // Data that is already registered is never loaded again, so a dictionary given to Set is not
    // overwritten by the asset of the same name.
    if (s.languages.count(name) != 0) return true;
    std::optional<std::string> text;
    // A load function that is set has the final word: when it returns nothing, the text asset is
    // not tried.
    if (loadFunction()) {
        text = loadFunction()(name);
    } else if (auto asset = Engine::Resources::Load<Engine::TextAsset>(name)) {
        text = asset->text();
    }
    if (!text) return false;
    s.languages[name] = Parse(*text);
    return true;
}

bool Localization::IsKnownLanguage(const std::string& name) {
    // A registered name skips the plain-name test, since nothing has to be loaded for it.
    if (state().languages.count(name) != 0) return true;
    return IsPlainLanguageName(name) && Load(name);
}

std::string Localization::language() {
    State& s = state();
    if (!s.hasSelection) {
        std::string stored = ReadLanguagePreference();
        // The default needs no check here. For another name the check already loads the data, so
        // the Load below returns at once.
        if (stored != kDefaultLanguage && !IsKnownLanguage(stored)) {
            Engine::Debug::LogWarning(
                fmt::format("Localization: the stored language '{}' is not known; using {}",
                            Engine::LogText::Escape(stored), kDefaultLanguage));
            stored = kDefaultLanguage;
        }
        // If even this fails, nothing is selected: the caller gets "" and the next call reads the
        // preference and tries again.
        if (Load(stored)) {
            s.selected = stored;
            s.hasSelection = true;
        }
    }
    return s.hasSelection ? s.selected : std::string();
}

bool Localization::SetLanguage(const std::string& name) {
    State& s = state();
    if (name.empty()) {
        s.selected.clear();
        s.hasSelection = false;
        WriteLanguagePreference(name);
        return true;
    }
    // Loading comes before any change, so a failure leaves both the old selection and the stored
    // preference in place.
    if (!Load(name)) return false;
    s.selected = name;
    s.hasSelection = true;
    WriteLanguagePreference(name);
    return true;
}

void Localization::Set(const std::string& languageName, Dictionary dictionary) {
    // The data must be in place before SetLanguage, whose Load then finds the name and does not go
    // to the loader. An earlier dictionary of that language is replaced as a whole, not merged.
    state().languages[languageName] = std::move(dictionary);
    SetLanguage(languageName);
}

bool Localization::localizationHasBeenSet() { return !state().languages.empty(); }

std::vector<std::string> Localization::knownLanguages() {
    std::vector<std::string> names;
    for (const auto& [name, dictionary] : state().languages) names.push_back(name);
    return names;
}

std::optional<std::string> Localization::Get_Localize_Str(const std::string& key, bool warnIfMissing) {
    if (key.empty()) return std::nullopt;
    // Must run before the search below, because it may be the call that loads the dictionary.
    const std::string selected = language();
    const State& s = state();
    auto data = s.languages.find(selected);
    if (selected.empty() || data == s.languages.end()) {
        Engine::Debug::LogError("No localization data present ->Get_Localize_Str(" +
                                Engine::LogText::Escape(key) + ")");
        return std::nullopt;
    }
    auto found = data->second.find(key);
    if (found != data->second.end()) return found->second;
    if (warnIfMissing) {
        Engine::Debug::LogWarning(fmt::format("Localization key not found: '{}' for language {}",
                                              Engine::LogText::Escape(key),
                                              Engine::LogText::Escape(selected)));
    }
    // The result alone does not tell a missing key from a text equal to its key; Exists does.
    return key;
}

std::optional<std::string> Localization::Get(const std::string& key, bool, bool) {
    return Get_Localize_Str(key, false);
}

std::string Localization::FormatWith(const std::string& key, std::span<const Engine::FormatArg> args,
                                     std::string_view logPrefix) {
    // A key the language lacks comes back as its own text and is formatted like one. Only an empty
    // key or absent language data gives nothing here.
    const std::optional<std::string> text = Get(key, true, false);
    if (text) {
        try {
            return Engine::StringFormat::Format(*text, args);
        } catch (const Engine::FormatException&) {
            // Reported below, as a text without data is.
        }
    }
    // Reached without a text and after a failed format alike. With absent language data this is
    // the second error logged, after the one from Get_Localize_Str.
    Engine::Debug::LogError(std::string(logPrefix) + Engine::LogText::Escape(key));
    return key;
}

std::string Localization::Format(const std::string& key, const Engine::FormatArg& parameter, bool) {
    const Engine::FormatArg args[] = {parameter};
    return FormatWith(key, args, "string.Format(1): ");
}

std::string Localization::Format(const std::string& key, const Engine::FormatArg& arg0,
                                 const Engine::FormatArg& arg1, bool) {
    const Engine::FormatArg args[] = {arg0, arg1};
    return FormatWith(key, args, "string.Format(2): ");
}

std::string Localization::Format(const std::string& key, const Engine::FormatArg& arg0,
                                 const Engine::FormatArg& arg1, const Engine::FormatArg& arg2, bool) {
    const Engine::FormatArg args[] = {arg0, arg1, arg2};
    return FormatWith(key, args, "string.Format(3): ");
}

std::string Localization::Format(const std::string& key, bool,
                                 const std::vector<Engine::FormatArg>& parameters) {
    // The prefix carries the number of arguments, so four of them log "string.Format(4): " and the
    // key.
    return FormatWith(key, parameters, fmt::format("string.Format({}): ", parameters.size()));
}

bool Localization::Exists(const std::string& key) {
    // Even this query may select and load the stored language. Absent data gives false, without
    // the error Get would log.
    const std::string selected = language();
    const State& s = state();
    auto data = s.languages.find(selected);
    return data != s.languages.end() && data->second.count(key) != 0;
}

void Localization::ResetForTests() {
    // The stored preference is not touched, so the next look-up selects from it again.
    state() = State();
    loadFunction() = nullptr;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "Localization",
                                       &Localization::ResetForTests};

}  // namespace
