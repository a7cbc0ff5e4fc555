#pragma once

// The reader of "MaxResVersion.txt", the content host's newest resource version, and the
// per-app-version cap the configuration may put on it. Pure; any thread.
//
//   std::optional<int> newest = Launcher::ReadMaxResVersion("1.2.3,1005\r\n");   // 1005
//   int target = Launcher::CapResVersion(*newest, caps, appVersion, whiteListed);

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Launcher {

// The newest resource version a "MaxResVersion.txt" text gives (its second ',' field once
// trailing white space and every line break are gone); absent when there is no second field
// or it is empty or not an integer.
std::optional<int> ReadMaxResVersion(std::string_view text);

// The newest version after the per-app-version cap: a cap from 1000 up to the newest version
// replaces it, unless the player is white-listed.
int CapResVersion(int nServerResVersion, const std::unordered_map<std::string, int>& caps,
                  const std::string& appVersion, bool whiteListed);

}  // namespace Launcher
