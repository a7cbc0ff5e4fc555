#pragma once

// Result codes of the makers' Java utility interface, as its start-up replies carry them.

#include <cstdint>

namespace ThirdParty::Extensions {

class ConstDefs {
public:
    ConstDefs() = delete;

    static constexpr int32_t OPT_RESULT_SUCCESS = 1;
    static constexpr int32_t OPT_RESULT_FAIL = 2;
};

}  // namespace ThirdParty::Extensions
