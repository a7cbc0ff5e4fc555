#include "ThirdParty/Util/CipherSettings.h"

#include <mutex>

#include "Platform/Engine/ResetRegistration.h"

namespace ThirdParty {

namespace {

struct Settings {
    std::mutex mutex;
    std::string key = CipherSettings::kDefaultKey;
    std::string iv = CipherSettings::kDefaultIv;
};

Settings& State() {
    static Settings settings;
    return settings;
}

}  // namespace

// Returns a copy made under the lock, so the caller's string is unaffected by a later Set.
std::string CipherSettings::Key() {
    std::lock_guard lock(State().mutex);
    return State().key;
}

std::string CipherSettings::Iv() {
    std::lock_guard lock(State().mutex);
    return State().iv;
}

void CipherSettings::Set(std::string key, std::string iv) {
    std::lock_guard lock(State().mutex);
    State().key = std::move(key);
    State().iv = std::move(iv);
}

void CipherSettings::ResetForTests() { Set(kDefaultKey, kDefaultIv); }

}  // namespace ThirdParty

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "CipherSettings",
                                       &ThirdParty::CipherSettings::ResetForTests};

}  // namespace
