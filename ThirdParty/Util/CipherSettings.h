#pragma once

// The key and initialisation vector of BaseUtil's string cipher, as settings of the deployment.
// The defaults are the values the stored preferences were written with, so they still decrypt;
// a deployment that wrote them with other values sets those before the first encryption (the
// cipher is built once per process, on first use, and keeps the values it was built with).
// The key is used as its UTF-8 bytes and must be 16, 24 or 32 bytes long; the IV must be 16.
// Neither value is ever written to a log.
//
//   ThirdParty::CipherSettings::Set(keyFromConfig, ivFromConfig);   // before first use
//
// Threading: safe from any thread (one lock); set it on the main thread before start-up ends.

#include <string>

namespace ThirdParty {

class CipherSettings {
public:
    CipherSettings() = delete;

    // The one place the default values live.
    static constexpr const char* kDefaultKey = "RvKwTplEnoBadQux";
    static constexpr const char* kDefaultIv = "4071826395048172";

    static std::string Key();
    static std::string Iv();
    static void Set(std::string key, std::string iv);
    // Back to the defaults.
    static void ResetForTests();
};

}  // namespace ThirdParty
