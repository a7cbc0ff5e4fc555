#pragma once

// The host's settings file: a JSON object read once before the first frame. Every member is
// required unless marked optional; a setting that is missing or malformed stops the host before
// the first frame with one line naming the setting and the file, and exit status 2:
//
//   launcher-host: settings.json: "app.platform" must be an integer
//
// The file (paths may be relative to the file's own folder):
//   {
//     "app": {"version": "1.2.3", "platform": 700, "language": "ChineseSimplified",
//             "reachability": "wifi" | "carrier" | "none", "screen": {"width": 1280, "height": 720},
//             "deviceModel": "Desktop" (optional)},
//     "folders": {"persistentData": "...", "streamingAssets": "...", "resources": "...",
//                 "images": "..." (optional: the scene's images), "loadFile": "..." (optional:
//                 the folder the Java side's "LoadFile" reads from)},
//     "urls": {"conf": "https://cfg.example/clientCfg/{0}", "confChannel": ".../clientCfg/{0}{1}",
//              "update": "https://cdn.example/Res"},
//     "caBundle": "ca.pem",
//     "cipher": {"key": "...", "iv": "..."},
//     "packagePublicKey": "<base64 of 32 bytes>",
//     "scrambler": {"headKey": 93, "key": 167, "keyBoundary": 4095, "headEnd": 64,
//                   "windows": [[begin, end, modulus, remainder], x3]} (optional: the defaults),
//     "timeZone": "Asia/Shanghai", "culture": "zh-CN",
//     "java": {"channel": "...", "variant": "...", "distro": "...", "features": ["..."]}
//   }
// No value of "cipher" or "packagePublicKey" is ever printed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/HotUpdate/GameDllScrambler.h"

namespace Host {

struct HostSettings {
    Engine::ApplicationSettings app;
    std::string imagesFolder;
    std::string loadFileFolder;
    std::string confUrl;
    std::string confChannelUrl;
    std::string updateUrl;
    std::string caBundle;
    std::string cipherKey;
    std::string cipherIv;
    // Decoded once, from the file's base64.
    std::optional<std::array<uint8_t, 32>> packageKey;
    HotUpdate::ScramblerSettings scrambler;
    std::string timeZone;
    std::string culture;
    std::string javaChannel;
    std::string javaVariant;
    std::string javaDistro;
    std::vector<std::string> javaFeatures;
    // The platform code the Java side's "GetPlatform" answers.
    int platformCode = 100;
};

}  // namespace Host
