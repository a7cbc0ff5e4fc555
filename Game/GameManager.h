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
    // Which build of the module this is: "1" for the app's own, "2" for the one the demo's update
    // package brings, so a run can tell which module it loaded.
    static std::string Edition();
    // Throws std::runtime_error with this text: the game failing inside a call.
    static void Fail(std::string message);
};
