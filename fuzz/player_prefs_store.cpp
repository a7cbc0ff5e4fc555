// The preferences store file, as the engine finds it on disk: the input is the store, which is
// loaded, read, extended, saved and loaded again. Every well-formed string or integer entry
// reads back with its value before and after the save, whatever else the store holds; nothing
// raises, and the saved store is JSON again.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "Platform/Engine/PlayerPrefs.h"
#include "fuzz/FuzzEnvironment.h"

using Engine::PlayerPrefs;

namespace {

struct Expected {
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> ints;
};

// The entries whose shape is right, read the way the documented store format spells them.
Expected WellFormedEntries(const nlohmann::json& store) {
    Expected expected;
    if (!store.is_object()) return expected;
    for (auto item = store.begin(); item != store.end(); ++item) {
        const nlohmann::json& entry = item.value();
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) continue;
        const nlohmann::json& type = entry["type"];
        const nlohmann::json& value = entry["value"];
        if (type == "string" && value.is_string()) {
            expected.strings[item.key()] = value.get<std::string>();
        } else if (type == "int" && value.is_number_integer()) {
            if (value.is_number_unsigned()) {
                const auto number = value.get<uint64_t>();
                if (number <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                    expected.ints[item.key()] = static_cast<int32_t>(number);
                }
            } else {
                const auto number = value.get<int64_t>();
                if (number >= std::numeric_limits<int32_t>::min() &&
                    number <= std::numeric_limits<int32_t>::max()) {
                    expected.ints[item.key()] = static_cast<int32_t>(number);
                }
            }
        }
    }
    return expected;
}

void CheckReads(const Expected& expected) {
    for (const auto& [key, value] : expected.strings) {
        Fuzz::Check(PlayerPrefs::GetString(key, "\x01missing") == value, "a string entry does not read back");
    }
    for (const auto& [key, value] : expected.ints) {
        Fuzz::Check(PlayerPrefs::HasKey(key), "an integer entry is missing");
        Fuzz::Check(PlayerPrefs::GetInt(key, 0) == value, "an integer entry does not read back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string text(Fuzz::AsText(data, size));
    const std::filesystem::path store = env.PersistentDataPath() / PlayerPrefs::kStoreFileName;
    Fuzz::WriteFile(store, text);
    PlayerPrefs::ResetForTests();

    Expected expected = WellFormedEntries(nlohmann::json::parse(text, nullptr, false));
    CheckReads(expected);
    (void)PlayerPrefs::GetFloat("f", 0.0f);
    (void)PlayerPrefs::GetInt("i", 0);

    PlayerPrefs::SetString("fuzz-added", "added");
    expected.strings.erase("fuzz-added");
    expected.ints.erase("fuzz-added");
    PlayerPrefs::Save();
    PlayerPrefs::ResetForTests();
    CheckReads(expected);
    Fuzz::Check(PlayerPrefs::GetString("fuzz-added", "") == "added", "a saved value is lost on reload");

    std::ifstream saved(store, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    Fuzz::Check(!nlohmann::json::parse(written, nullptr, false).is_discarded(),
                "the saved store is not JSON");
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
