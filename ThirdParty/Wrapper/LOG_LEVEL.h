#pragma once

// The four levels of the client services' log (LogUtils). There is no level 0: a value outside
// 1..4 reaching the dispatcher writes nothing.

#include <cstdint>

namespace ThirdParty::Extensions {

enum class LOG_LEVEL : int32_t {
    INFO = 1,
    WARNING = 2,
    ERROR = 3,
    EXCEPTION = 4,
};

}  // namespace ThirdParty::Extensions
