#pragma once

// The SDK's language setting; crosses the Java boundary as its integer.

#include <cstdint>

namespace Velkin {

enum class LanguagePreference : int32_t {
    FollowSystem = 0,
    ChineseSimplified = 1,
    English = 2,
};

}  // namespace Velkin
