#pragma once

// The sample game's entry type. The launcher hands over with CreateNew; the game here only
// records what it was given, so the host (and the tests) can show it with LastCall.

#include <string>

class GameManager {
public:
    static void CreateNew(int resVersion, int fullPlatformCode, std::string launch, std::string serverInfo);
    // "resVersion=<n>;platform=<n>;launch=<text>;server=<text>;calls=<n>" of the last CreateNew,
    // or "" before the first.
    static std::string LastCall();
    // Throws std::runtime_error with this text: the game failing inside a call.
    static void Fail(std::string message);
};
