#pragma once

// A map from text to a value of any JSON kind, with its insertion order kept: the set-up
// request's extras, the set-up answer's super properties and the analytics properties. It is
// always a JSON object; an absent map is a `std::optional<ValueMap>` without a value.
//
//   Velkin::ValueMap extra = Velkin::ValueMap::object();
//   extra["unity_version"] = "1.0.0";

#include <nlohmann/json.hpp>

namespace Velkin {

using ValueMap = nlohmann::ordered_json;

}  // namespace Velkin
