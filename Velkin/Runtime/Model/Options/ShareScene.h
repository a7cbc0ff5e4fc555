#pragma once

// Where a share lands ("Scene" of the share options); written as its integer.

#include <cstdint>

namespace Velkin {

enum class ShareScene : int32_t {
    WEIXIN_SESSION = 0,
    WEIXIN_TIMELINE = 1,
    WEIXIN_FAVORITE = 2,
    DOUYIN_EDIT = 3,
    DOUYIN_PUBLISH = 4,
    DOUYIN_CONTACTS = 5,
    QQ = 6,
    QZONE = 7,
};

}  // namespace Velkin
