#pragma once

// A map from text to text that the game hands to the SDK (a short link's game data, a custom
// event's parameters). It crosses to the Java side as one compact JSON object of strings; an
// absent map (`std::optional<TextMap>` without a value) is sent as "null".

#include <map>
#include <string>

namespace Velkin {

using TextMap = std::map<std::string, std::string>;

}  // namespace Velkin
