#pragma once

// The answer to the set-up request: super properties for the analytics client, if any.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"
#include "Velkin/Runtime/Model/ValueMap.h"

namespace Velkin {

class SetupResult final : public SerializableRecord<SetupResult> {
public:
    static constexpr std::string_view kClassName = "SetupResult";

    std::optional<ValueMap> thinkingDataSuperProperties;

    static void Members(auto& self, auto& visit) {
        visit("thinking_data_super_properties", self.thinkingDataSuperProperties);
    }
};

}  // namespace Velkin
