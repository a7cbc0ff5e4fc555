#pragma once

// The features whose availability the game can ask the SDK about (VelkinSDK::IsFeatureAvailable);
// passed to the Java side as their integers.

#include <cstdint>

namespace Velkin {

enum class Feature : int32_t {
    UPDATE_GAME = 0,
    QUIT = 1,
    PRODUCT_QUANTITY = 2,
    BRINDLE_ACCOUNT = 3,
    CONTACT_SUPPORT = 4,
    REPORT_DOUYIN_CUSTOM_EVENT = 5,
};

}  // namespace Velkin
