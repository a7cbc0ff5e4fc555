#pragma once

// The version of this SDK layer, as the facade reports it and as the crash-report tags and the
// set-up extras carry it.

#include <string_view>

namespace Velkin {

struct Version {
    static constexpr std::string_view SDKVersion = "2.20.0";
};

}  // namespace Velkin
