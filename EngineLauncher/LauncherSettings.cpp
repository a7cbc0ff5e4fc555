#include "EngineLauncher/LauncherSettings.h"

#include <algorithm>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Net/NetSettings.h"
#include "ThirdParty/Util/CipherSettings.h"

namespace {

LauncherSettings& State() {
    static LauncherSettings settings;
    return settings;
}

}  // namespace

void LauncherSettings::Install(const LauncherSettings& settings) {
    // Every check before anything changes.
    const HotUpdate::GameDllScrambler check(settings.scrambler);
    Net::NetSettings net = Net::NetSettings::Current();
    net.caBundlePath = settings.caBundlePath;
    Net::NetSettings::Set(net);
    ThirdParty::CipherSettings::Set(settings.cipherKey, settings.cipherIv);
    State() = settings;
}

const LauncherSettings& LauncherSettings::Current() { return State(); }

std::string LauncherSettings::PackageKeyBase64() const {
    if (!packageKey) return {};
    return Crypto::Base64::Encode(std::span<const uint8_t>(packageKey->data(), packageKey->size()));
}

std::optional<LauncherSettings::PackageKey> LauncherSettings::DecodePackageKey(std::string_view base64) {
    const std::optional<std::vector<uint8_t>> bytes = Crypto::Base64::Decode(base64);
    if (!bytes || bytes->size() != std::tuple_size_v<PackageKey>) return std::nullopt;
    PackageKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

void LauncherSettings::ResetForTests() { State() = LauncherSettings{}; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "LauncherSettings",
                                       &LauncherSettings::ResetForTests};

}  // namespace
