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

    // Defined in the source file, so that a program using the names links the reset with them.
    static std::string ios;
    static std::string android;
    static std::string ohos;
    static std::string windows;
    static std::string mac;
    static std::string devtools;

    // Puts the six names back (tests).
    static void ResetForTests();
};

}  // namespace ThirdParty::Extensions
