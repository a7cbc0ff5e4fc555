#pragma once

// The pages VelkinSDK::OpenGameUrl can open; passed to the Java side as their integers.

#include <cstdint>

namespace Velkin {

enum class GameUrl : int32_t {
    USER_AGREEMENT = 0,
    PRIVACY_POLICY = 1,
    PRIVACY_CHILDREN = 2,
    THIRD_PARTY = 3,
    FANGCHENMI = 4,
};

}  // namespace Velkin
