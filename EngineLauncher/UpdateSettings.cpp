/*
 * Holds the package key and the scrambler parameters in one record built on first use. The getters
 * return references into it, so a later setter or reset shows through a reference already held.
 */
#include "EngineLauncher/UpdateSettings.h"

#include "Platform/Engine/ResetRegistration.h"

namespace {

struct Settings {
    std::string packagePublicKey;
    HotUpdate::ScramblerSettings scrambler;
};

Settings& State() {
    static Settings settings;
    return settings;
}

}  // namespace

const std::string& UpdateSettings::PackagePublicKey() { return State().packagePublicKey; }

// Stored as given; the base64 is not checked here.
void UpdateSettings::SetPackagePublicKey(std::string base64) { State().packagePublicKey = std::move(base64); }

const HotUpdate::ScramblerSettings& UpdateSettings::Scrambler() { return State().scrambler; }

void UpdateSettings::SetScrambler(const HotUpdate::ScramblerSettings& settings) {
    // The scrambler's own check, before anything changes.
    HotUpdate::GameDllScrambler check(settings);
    // Reached only if the constructor above accepted the parameters.
    State().scrambler = settings;
}

void UpdateSettings::ResetForTests() { State() = Settings{}; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "UpdateSettings",
                                       &UpdateSettings::ResetForTests};

}  // namespace
