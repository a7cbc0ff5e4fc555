#pragma once

// One operation that reached the analytics client, as its journal keeps it: the operation's
// name, the app id it addressed ("" for the default instance) and its arguments as a JSON object
// in the order the operation takes them.
//
//   {"SetSuperProperties", "", {{"properties", {{"distro", "store"}}}}}
//   {"UnsetSuperProperty", "", {{"property", "variant"}}}

#include <nlohmann/json.hpp>
#include <string>

namespace Analytics {

struct AnalyticsCall {
    std::string operation;
    std::string appId;
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
};

}  // namespace Analytics
