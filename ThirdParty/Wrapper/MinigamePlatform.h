#pragma once

// Names of the platforms a mini-game build can run on, offered to the game. Writable, like the
// rest of the game-facing constants, though nothing in the launcher changes them.
//
// Main thread only.

#include <string>

namespace ThirdParty::Extensions {

class MinigamePlatform {
public:
    MinigamePlatform() = default;

    static inline std::string ios = "ios";
    static inline std::string android = "android";
    static inline std::string ohos = "ohos";
    static inline std::string windows = "windows";
    static inline std::string mac = "mac";
    static inline std::string devtools = "devtools";

    // Puts the six names back (tests).
    static void ResetForTests();
};

}  // namespace ThirdParty::Extensions
