#pragma once

// The app a share goes to ("Target" of the share options, and the answer of
// VelkinSDK::GetAvailableShareTargets); written as its integer.

#include <cstdint>

namespace Velkin {

enum class ShareTarget : int32_t {
    SYSTEM = 0,
    TAPTAP = 1,
    AGORA = 2,
    WEIXIN = 3,
    WEIBO = 4,
    DOUYIN = 5,
    QQ = 6,
};

}  // namespace Velkin
