#pragma once

// The kit's way to the preferences: every value the kit keeps (the selected language, an input
// field's saved text) is read and written through here. By default it is the engine's
// preferences; the client services' preferences facade installs itself at start-up, so that the
// kit uses the same facade as the rest of the system without depending on the layer above it.
//
//   UIPlayerPrefs::Install(store);                     // the facade, at start-up
//   UIPlayerPrefs::GetString("Language", "ChineseSimplified");
//
// Main thread only, as the preferences are.

#include <cstdint>
#include <string>

class UIPlayerPrefs {
public:
    // The operations the kit uses; each is a plain function so any static facade fits.
    struct Store {
        int32_t (*getInt)(const std::string& key, int32_t defaultValue) = nullptr;
        void (*setInt)(const std::string& key, int32_t value) = nullptr;
        std::string (*getString)(const std::string& key, const std::string& defaultValue) = nullptr;
        void (*setString)(const std::string& key, const std::string& value) = nullptr;
        float (*getFloat)(const std::string& key, float defaultValue) = nullptr;
        void (*setFloat)(const std::string& key, float value) = nullptr;
        bool (*hasKey)(const std::string& key) = nullptr;
        void (*deleteKey)(const std::string& key) = nullptr;
    };

    UIPlayerPrefs() = delete;

    // The engine's preferences, the store in use until another is installed.
    static Store EngineStore();
    // Makes `store` the one in use; an operation it leaves empty goes to the engine's.
    static void Install(const Store& store);
    // The store in use, and whether it is the engine's own.
    static Store installed() { return current(); }
    static bool usesEngineStore();

    static int32_t GetInt(const std::string& key, int32_t defaultValue);
    static void SetInt(const std::string& key, int32_t value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);
    static float GetFloat(const std::string& key, float defaultValue);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    // Back to the engine's preferences (tests).
    static void ResetForTests();

private:
    static Store& current();
};
