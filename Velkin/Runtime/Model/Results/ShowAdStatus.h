#pragma once

// The state an ad reports in ShowAdResult::status; read from its integer.

#include <cstdint>

namespace Velkin {

enum class ShowAdStatus : int32_t {
    START = 0,
    CLICKED = 1,
    CLOSED = 2,
    REWARDED = 3,
};

}  // namespace Velkin
