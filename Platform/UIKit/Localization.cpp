#include "Platform/UIKit/Localization.h"

#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/TextUtil.h"

namespace {

// Every preference of the localisation goes through these two, so where they are kept is decided
// in one place.
std::string ReadLanguagePreference() {
    return Engine::PlayerPrefs::GetString(Localization::kLanguagePreference, Localization::kDefaultLanguage);
}

void WriteLanguagePreference(const std::string& name) {
    if (name.empty()) {
        Engine::PlayerPrefs::DeleteKey(Localization::kLanguagePreference);
    } else {
        Engine::PlayerPrefs::SetString(Localization::kLanguagePreference, name);
    }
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
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only spaces and tabs pad a key or a value.
        const std::string_view entry = line;
        std::string key(Engine::TextUtil::Trim(entry.substr(0, equals), Engine::TextUtil::IsBlank));
        std::string value(Engine::TextUtil::Trim(entry.substr(equals + 1), Engine::TextUtil::IsBlank));
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1)) {
            value.replace(at, 2, "\n");
        }
        dictionary.emplace(std::move(key), std::move(value));
    }
    return dictionary;
}

bool Localization::Load(const std::string& name) {
    State& s = state();
    if (s.languages.count(name) != 0) return true;
    std::optional<std::string> text;
    if (loadFunction()) {
        text = loadFunction()(name);
    } else if (auto asset = Engine::Resources::Load<Engine::TextAsset>(name)) {
        text = asset->text();
    }
    if (!text) return false;
    s.languages[name] = Parse(*text);
    return true;
}

std::string Localization::language() {
    State& s = state();
    if (!s.hasSelection) {
        const std::string stored = ReadLanguagePreference();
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
    if (!Load(name)) return false;
    s.selected = name;
    s.hasSelection = true;
    WriteLanguagePreference(name);
    return true;
}

void Localization::Set(const std::string& languageName, Dictionary dictionary) {
    state().languages[languageName] = std::move(dictionary);
    SetLanguage(languageName);
}

bool Localization::localizationHasBeenSet() { return !state().languages.empty(); }

std::vector<std::string> Localization::knownLanguages() {
    std::vector<std::string> names;
    for (const auto& [name, dictionary] : state().languages) names.push_back(name);
    return names;
}

std::optional<std::string> Localization::Get(const std::string& key, bool warnIfMissing) {
    if (key.empty()) return std::nullopt;
    const std::string selected = language();
    const State& s = state();
    auto data = s.languages.find(selected);
    if (selected.empty() || data == s.languages.end()) {
        Engine::Debug::LogError(fmt::format("Localization: no data present for the key '{}'", key));
        return std::nullopt;
    }
    auto found = data->second.find(key);
    if (found != data->second.end()) return found->second;
    if (warnIfMissing) {
        Engine::Debug::LogWarning(
            fmt::format("Localization key not found: '{}' for language {}", key, selected));
    }
    return key;
}

bool Localization::Exists(const std::string& key) {
    const std::string selected = language();
    const State& s = state();
    auto data = s.languages.find(selected);
    return data != s.languages.end() && data->second.count(key) != 0;
}

void Localization::ResetForTests() {
    state() = State();
    loadFunction() = nullptr;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "Localization",
                                       &Localization::ResetForTests};

}  // namespace
