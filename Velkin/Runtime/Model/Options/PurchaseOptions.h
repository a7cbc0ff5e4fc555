#pragma once

// A purchase request (Java "Purchase"). The order token is a secret: never log it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class PurchaseOptions final : public SerializableRecord<PurchaseOptions> {
public:
    static constexpr std::string_view kClassName = "PurchaseOptions";

    std::optional<std::string> orderToken;
    std::optional<std::string> productDescription;

    static void Members(auto& self, auto& visit) {
        visit("orderToken", self.orderToken);
        visit("productDescription", self.productDescription);
    }
};

}  // namespace Velkin
