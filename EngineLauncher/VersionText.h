#pragma once

// The launcher's readers of version texts. All pure; any thread.
//
//   Launcher::ReadBuiltInResVersion("ResVersion=1003\n");     // 1003
//   Launcher::ReadUpdateVer("1.2.3,1005", "1.2.3");            // 1005
//   Launcher::CompareVersion("1.2.3", "1.10");                 // 1: the base is older

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Launcher {

// The value of the last "ResVersion=" line of the built-in version text, if any (a byte-order
// mark and CRs are ignored; the key must be exact).
std::optional<int> ReadBuiltInResVersion(std::string_view text);

// The resource version an Update.ver text ("<app version>,<resource version>") gives for the app
// version; absent when the text is malformed or names another app version (the folder is then
// dropped).
std::optional<int> ReadUpdateVer(std::string_view text, std::string_view appVersion);

// The same for the Update.ver file at `file`; absent also when it is missing, a link or
// unreadable.
std::optional<int> ReadUpdateVerFile(const std::filesystem::path& file, std::string_view appVersion);

// -1 when the base version is newer than the target, 1 when it is older, 0 when equal;
// components compare numerically, missing or non-numeric ones count as 0.
int CompareVersion(const std::string& strVersionBase, const std::string& strVersionTarget);

}  // namespace Launcher
