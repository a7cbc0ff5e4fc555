#pragma once

// The answer to the gift-code page: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class RedeemGiftCodeResult final : public SerializableRecord<RedeemGiftCodeResult> {
public:
    static constexpr std::string_view kClassName = "RedeemGiftCodeResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
