#pragma once

// The start-up parameters that the SDK's Java side hands over (Java "GetParameters"): text keys
// to texts, where a JSON null arrives as an absent text. Parameters carry the crash-report DSN,
// so a map is never logged as a whole.

#include <map>
#include <optional>
#include <string>

namespace Velkin::Platform {

using ParameterMap = std::map<std::string, std::optional<std::string>>;

}  // namespace Velkin::Platform
