// The UI-string text through the launcher's table reader. Whatever the text, the reader keeps
// the first text of each key, and no key or text it stores still holds what the reader removes:
// carriage returns, the line break markers, a key's '=' or a line feed in a key, white space at
// a key's ends. The same text as the UI-string asset the launcher loads at start-up then gives
// each key's text through the launcher's strings, the language's "_3" key first.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "EngineLauncher/LauncherStrings.h"
#include "EngineLauncher/UIStringTable.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/TextUtil.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string_view text = Fuzz::AsText(data, size);
    std::unordered_map<std::string, std::string> table;
    Launcher::ParseUIString(text, table);

    for (const auto& [key, value] : table) {
        Fuzz::Check(key.find_first_of("=\r\n") == std::string::npos, "a key holds '=', CR or LF");
        Fuzz::Check(Engine::TextUtil::Trim(key) == key, "a key keeps white space at an end");
        Fuzz::Check(value.find_first_of("=\r") == std::string::npos, "a text holds '=' or CR");
        Fuzz::Check(value.find("<br>") == std::string::npos, "a text keeps a <br> marker");
        Fuzz::Check(value.find("\\n") == std::string::npos, "a text keeps a backslash-n marker");
    }

    // A second read into the filled table changes nothing: the first text of a key wins.
    const auto first = table;
    Launcher::ParseUIString(text, table);
    Fuzz::Check(table == first, "a second read changed the table");

    // The launcher's own road: the asset, its loader and the lookup.
    Fuzz::WriteFile(env.ResourcesPath() / "UIString.txt", text);
    const auto asset = Engine::Resources::Load<Engine::TextAsset>("UIString");
    Fuzz::Check(asset.get() != nullptr && asset.get()->text() == text,
                "the UI-string asset does not hold the file's text");
    LauncherStrings strings;
    strings.InitLanguage();
    if (asset.get() != nullptr) strings.Load(asset.get()->text());
    for (const auto& [key, value] : table) {
        const bool suffixed = key.size() > 2 && key.compare(key.size() - 2, 2, "_3") == 0;
        const std::string base = suffixed ? key.substr(0, key.size() - 2) : key;
        if (!suffixed && table.count(key + "_3") != 0) continue;
        Fuzz::Check(strings.Get(base) == value, "the launcher's lookup does not give the key's text");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(text);
    return 0;
}
