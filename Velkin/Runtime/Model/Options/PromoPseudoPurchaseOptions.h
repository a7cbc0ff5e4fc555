#pragma once

// A promotional pseudo purchase (Java "PromoPseudoPurchase"); no answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class PromoPseudoPurchaseOptions final : public SerializableRecord<PromoPseudoPurchaseOptions> {
public:
    static constexpr std::string_view kClassName = "PromoPseudoPurchaseOptions";

    int32_t Amount = 0;

    static void Members(auto& self, auto& visit) { visit("Amount", self.Amount); }
};

}  // namespace Velkin
