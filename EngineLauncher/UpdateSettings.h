#pragma once

// Settings of the deployment that the update road and the game load share with the build:
//
// - PackagePublicKey: base64 of the 32-byte Ed25519 key that update packages are signed with
//   (the packaging tool's "keygen" writes it). Empty by default: with no key every package is
//   refused, and the launcher says so in its log.
// - Scrambler: the parameters of the game module's scrambler; the build step that writes
//   "eg1.bin" must use the same ones. The defaults are HotUpdate::ScramblerSettings{}.
//
//   UpdateSettings::SetPackagePublicKey(readFile("package.pub"));
//
// Main thread.

#include <string>

#include "Platform/HotUpdate/GameDllScrambler.h"

class UpdateSettings {
public:
    UpdateSettings() = delete;

    static const std::string& PackagePublicKey();
    static void SetPackagePublicKey(std::string base64);

    static const HotUpdate::ScramblerSettings& Scrambler();
    // Throws std::invalid_argument (and keeps the old ones) when the parameters do not form a
    // scrambler.
    static void SetScrambler(const HotUpdate::ScramblerSettings& settings);

    // Back to the defaults.
    static void ResetForTests();
};
