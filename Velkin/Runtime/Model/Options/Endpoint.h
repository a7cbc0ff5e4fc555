#pragma once

// The two publisher API hosts: base addresses (https scheme and host, no path, no closing
// slash) that the settings asset's `Endpoint` takes.
//
// They are settings: read once, on first use, from the settings asset "VelkinSDKEndpoints" of
// the resources folder ({"CHINA": "https://...", "GLOBAL": "https://..."}), each falling back to
// its built-in default when the asset or the key is missing or the value is not an https base
// address (a warning says which key was refused, not its value).
//
//   std::string host = Velkin::Endpoint::CHINA();
//
// Threading: main thread. Process-wide state: the values read, restored by `ResetForTests()`.

#include <string>
#include <string_view>

namespace Velkin {

struct Endpoint {
    static constexpr std::string_view kSettingsName = "VelkinSDKEndpoints";
    static constexpr std::string_view kDefaultChina = "https://api.cn.velkin.example";
    static constexpr std::string_view kDefaultGlobal = "https://api.global.velkin.example";

    // Mainland China; also the default endpoint of the SDK settings.
    static const std::string& CHINA();
    // Everywhere else.
    static const std::string& GLOBAL();

    static void ResetForTests();
};

}  // namespace Velkin
