// The kit's localisation table and the stored language name, both outside input: the first line
// is the "Language" preference, the rest the text of the language data. Whatever they hold, the
// stored name is used only when it is a known language, every key of the table reads back its
// text, formatting a text never throws (a text that does not fit gives the key back), and no log
// line quotes a control character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/StringFormat.h"
#include "Platform/UIKit/Localization.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string_view input = Fuzz::AsText(data, size);
    const size_t split = input.find('\n');
    const std::string stored(input.substr(0, split));
    const std::string text(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

    // The table is the data of the stored name and of the default, so either choice finds it.
    std::vector<std::string> asked;
    Localization::loadFunction() = [&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        return text;
    };
    Engine::PlayerPrefs::SetString(Localization::kLanguagePreference, stored);

    const std::string language = Localization::language();
    Fuzz::Check(language == stored || language == Localization::kDefaultLanguage, "an unexpected language");
    for (const std::string& name : asked) {
        const bool plain =
            !name.empty() && name.size() <= 64 &&
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                std::string::npos;
        Fuzz::Check(plain, "a name that is not a plain language name reached the loader");
    }

    const Localization::Dictionary table = Localization::Parse(text);
    for (const auto& [key, value] : table) {
        Fuzz::Check(key.find('\n') == std::string::npos, "a key holds a line feed");
        Fuzz::Check(key.find('=') == std::string::npos, "a key holds '='");
        if (key.empty()) continue;
        const std::optional<std::string> got = Localization::Get(key);
        Fuzz::Check(got.has_value() && *got == value, "a key did not read back its text");

        std::string formatted = Localization::Format(key, 7, false);
        std::string expected;
        try {
            expected = Engine::Format(value, 7);
        } catch (const Engine::FormatException&) {
            expected = key;
        }
        Fuzz::Check(formatted == expected, "a one-argument format differs from the formatter");
        Localization::Format(key, "a", 2.5, false);
        Localization::Format(key, 1, 2, 3, false);
        Localization::Format(key, false, std::vector<Engine::FormatArg>{"x", 4, true, -1.0});
    }
    // The loader refers to this input's locals.
    Localization::loadFunction() = nullptr;
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
