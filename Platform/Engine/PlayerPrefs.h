#pragma once

// The engine's persistent key-value preferences: 32-bit integers, 32-bit floats and UTF-8 strings
// under UTF-8 keys.
//
//   Engine::PlayerPrefs::SetInt("languageIndex", 3);
//   int index = Engine::PlayerPrefs::GetInt("languageIndex", 0);
//   Engine::PlayerPrefs::Save();
//
// Storage: one JSON file, "PlayerPrefs.json", in the persistent-data folder, each value stored with
// its type:  {"languageIndex": {"type": "int", "value": 3}, ...}. The file is read on first use
// (from the folder configured at that moment) and written only by `Save`, which the host also runs
// when the app ends. `Save` writes a temporary file beside the store, flushes it to disk and
// renames it over the store, so a crash leaves either the old store or the new one, never a
// half-written file.
//
// The store is outside input. An entry that is malformed (not a typed value, a value of the wrong
// type, an integer out of range) is skipped with a warning naming its key, and the other entries
// are kept. A store that cannot be read as a whole (not JSON, truncated, not an object, nested
// deeper than the JSON reader's cap, unreadable file) is logged once at warning level and
// treated as empty; it stays on disk untouched until the next `Save`, which first keeps it
// beside itself as "PlayerPrefs.json.unreadable" (or ".unreadable.1", ".unreadable.2", ... when
// that name is taken; a kept file is never overwritten) and then writes the new store. If it
// cannot be kept, that save is refused with an error and the values stay in memory.
//
// Reading a key that holds another type gives the caller's default. With no persistent-data folder
// configured, values live in memory only and `Save` logs a warning.
//
// Threading: main thread only. Writes (Set*, DeleteKey, DeleteAll, Save, Reload) check it in
// debug builds (see MainThread.h).

#include <cstdint>
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static constexpr const char* kStoreFileName = "PlayerPrefs.json";

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes every value to the store now. Failures are logged at error level; the values stay in
    // memory. Strings that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
    static void Save();

    // Drops the in-memory values (unsaved changes included) and reads the store again.
    static void Reload();

    // Test seam: the next `Save` writes and flushes the temporary file, then stops before the
    // rename, as a crash at that point would. One-shot.
    static void CrashNextSaveBeforeRenameForTesting();

    // Forgets the in-memory values and the test seam; the next use reads the store again.
    static void ResetForTests();
};

}  // namespace Engine
