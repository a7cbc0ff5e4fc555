/*
 * Sends the kit's preference calls through one process-wide table of function pointers. The table
 * starts as the engine's own and Install replaces it, after which the static getters and setters
 * reach the new functions without their callers changing. The wrappers call the pointers without a
 * null check, so they depend on Install filling every entry.
 */
#include "Platform/UIKit/UIPlayerPrefs.h"

#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/ResetRegistration.h"

UIPlayerPrefs::Store UIPlayerPrefs::EngineStore() {
    Store store;
    store.getInt = &Engine::PlayerPrefs::GetInt;
    store.setInt = &Engine::PlayerPrefs::SetInt;
    store.getString = &Engine::PlayerPrefs::GetString;
    store.setString = &Engine::PlayerPrefs::SetString;
    store.getFloat = &Engine::PlayerPrefs::GetFloat;
    store.setFloat = &Engine::PlayerPrefs::SetFloat;
    store.hasKey = &Engine::PlayerPrefs::HasKey;
    store.deleteKey = &Engine::PlayerPrefs::DeleteKey;
    return store;
}

UIPlayerPrefs::Store& UIPlayerPrefs::current() {
    // Filled at the first call, so the table is complete even for a caller that runs during static
    // initialisation.
    static Store store = EngineStore();
    return store;
}

void UIPlayerPrefs::Install(const Store& store) {
    // A partial store must not leave the kit with an operation it cannot call.
    const Store engine = EngineStore();
    Store& slot = current();
    // Gaps are filled from the engine's table, not from the store in use before. After a full
    // store A, installing a store B with only getString set leaves B's getString and seven engine
    // functions, and nothing of A.
    slot.getInt = store.getInt != nullptr ? store.getInt : engine.getInt;
    slot.setInt = store.setInt != nullptr ? store.setInt : engine.setInt;
    slot.getString = store.getString != nullptr ? store.getString : engine.getString;
    slot.setString = store.setString != nullptr ? store.setString : engine.setString;
    slot.getFloat = store.getFloat != nullptr ? store.getFloat : engine.getFloat;
    slot.setFloat = store.setFloat != nullptr ? store.setFloat : engine.setFloat;
    slot.hasKey = store.hasKey != nullptr ? store.hasKey : engine.hasKey;
    slot.deleteKey = store.deleteKey != nullptr ? store.deleteKey : engine.deleteKey;
}

bool UIPlayerPrefs::usesEngineStore() {
    const Store engine = EngineStore();
    const Store& slot = current();
    // Compares the function pointers one by one, so a single replaced operation makes this false.
    // Installing an empty Store makes it true again, since each gap falls back to the engine.
    return slot.getInt == engine.getInt && slot.setInt == engine.setInt &&
           slot.getString == engine.getString && slot.setString == engine.setString &&
           slot.getFloat == engine.getFloat && slot.setFloat == engine.setFloat &&
           slot.hasKey == engine.hasKey && slot.deleteKey == engine.deleteKey;
}

int32_t UIPlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    return current().getInt(key, defaultValue);
}

void UIPlayerPrefs::SetInt(const std::string& key, int32_t value) { current().setInt(key, value); }

std::string UIPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return current().getString(key, defaultValue);
}

void UIPlayerPrefs::SetString(const std::string& key, const std::string& value) {
    current().setString(key, value);
}

float UIPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return current().getFloat(key, defaultValue);
}

void UIPlayerPrefs::SetFloat(const std::string& key, float value) { current().setFloat(key, value); }

bool UIPlayerPrefs::HasKey(const std::string& key) { return current().hasKey(key); }

void UIPlayerPrefs::DeleteKey(const std::string& key) { current().deleteKey(key); }

// Assigns the engine's table directly; entries from an installed store do not survive.
void UIPlayerPrefs::ResetForTests() { current() = EngineStore(); }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UIPlayerPrefs",
                                       &UIPlayerPrefs::ResetForTests};

}  // namespace
