#pragma once

// The launcher's settings of the deployment, as one value handed over once, before the first
// scene loads (the host builds it from its settings file; tests from their fixtures):
//
//   LauncherSettings settings;
//   settings.confUrl = "https://cfg.test/clientCfg/{0}";
//   settings.confChannelUrl = "https://cfg.test/clientCfg/{0}{1}";
//   settings.updateUrl = "https://cdn.test/Res";
//   settings.packageKey = keyBytes;        // decoded once, from the settings file's base64
//   LauncherSettings::Install(settings);
//
// - The configuration document's two URL templates and the base of every resource URL. The host
//   names are the deployment's; the paths and placeholders are fixed:
//     confUrl          ".../clientCfg/{0}"       {0} = platform code
//     confChannelUrl   ".../clientCfg/{0}{1}"    {1} = channel name, directly behind the code
//     updateUrl        ".../Res"                 no trailing slash
//   The defaults name hosts that never resolve, so an unconfigured build fails visibly instead
//   of asking some real host.
// - The CA bundle every HTTPS request is verified against (empty: the system's), and the key and
//   IV of the preferences' string cipher (defaults: the values stored preferences were written
//   with); Install hands both to their layers (Net::NetSettings, ThirdParty::CipherSettings).
// - The Ed25519 public key update packages are signed with (the packaging tool's "keygen"
//   writes its base64). None by default: then every package is refused, and the launcher says
//   so in its log.
// - The game module's scrambler; the build step that writes "eg1.bin" must use the same one.
//
// No key, IV or cipher value is ever logged. Main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/HotUpdate/GameDllScrambler.h"
#include "ThirdParty/Util/CipherSettings.h"

struct LauncherSettings {
    using PackageKey = std::array<uint8_t, 32>;

    static constexpr const char* kDefaultConfUrl = "https://conf.example.invalid/clientCfg/{0}";
    static constexpr const char* kDefaultConfChannelUrl = "https://conf.example.invalid/clientCfg/{0}{1}";
    static constexpr const char* kDefaultUpdateUrl = "https://res.example.invalid/Res";

    std::string confUrl = kDefaultConfUrl;
    std::string confChannelUrl = kDefaultConfChannelUrl;
    std::string updateUrl = kDefaultUpdateUrl;
    std::string caBundlePath;
    std::string cipherKey = ThirdParty::CipherSettings::kDefaultKey;
    std::string cipherIv = ThirdParty::CipherSettings::kDefaultIv;
    std::optional<PackageKey> packageKey;
    HotUpdate::ScramblerSettings scrambler;

    // Takes the settings in whole. Throws std::invalid_argument, changing nothing, when the
    // scrambler's parameters do not form a scrambler.
    static void Install(const LauncherSettings& settings);
    static const LauncherSettings& Current();

    // The package key as the unpack library's signed entry takes it (base64); empty when none.
    std::string PackageKeyBase64() const;

    // A key from its base64 text (white space in it, such as a key file's line end, is
    // skipped); none unless it is exactly 32 bytes.
    static std::optional<PackageKey> DecodePackageKey(std::string_view base64);

    // Back to the defaults.
    static void ResetForTests();
};
