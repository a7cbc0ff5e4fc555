/*
 * Reads one optional text from the answer, by the key listed in Members.
 */
#pragma once

// The answer to a purchase.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class PurchaseResult final : public SerializableRecord<PurchaseResult> {
public:
    static constexpr std::string_view kClassName = "PurchaseResult";

    // Both {} and {"orderId":null} leave it absent, and neither raises an error.
    std::optional<std::string> orderId;

    static void Members(auto& self, auto& visit) { visit("orderId", self.orderId); }
};

}  // namespace Velkin
