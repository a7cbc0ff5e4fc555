#pragma once

// The reader of a version list ("ResVersion<N>.xml"): which package leads from the device's
// resource version towards the newest one. Pure; any thread.
//
//   Launcher::ResPackageLookup found = Launcher::FindResPackage(document, 1004);
//   if (found.result == Launcher::ResPackageLookup::Result::Found) download(found.name, found.size);

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Launcher {

// The package of a version list that starts from the current version: the first direct child
// of the root's first direct "AppName" child whose "id" is the version's decimal text.
struct ResPackageLookup {
    enum class Result { Found, NoAppName, NoMatch, BadName };
    Result result = Result::NoAppName;
    std::string name;
    int size = 0;
};

// Raises std::runtime_error for a document the XML reader rejects (it resolves no DTD and no
// external entity).
ResPackageLookup FindResPackage(std::span<const uint8_t> document, int nCurResVersion);

// A package name that stays inside its folder: not empty, not "." or "..", and free of
// separators, NUL and other control characters.
bool IsPlainFileName(std::string_view name);

}  // namespace Launcher
