#pragma once

// The set-up request (Java "Setup"), filled by the start-up hook from the settings asset. `extra`
// starts as an empty map, so a new record writes "extra":{} rather than null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"
#include "Velkin/Runtime/Model/ValueMap.h"

namespace Velkin {

class SetupOptions final : public SerializableRecord<SetupOptions> {
public:
    static constexpr std::string_view kClassName = "SetupOptions";

    std::optional<std::string> gameId;
    std::optional<std::string> publishableKey;
    std::optional<std::string> endpoint;
    std::optional<ValueMap> extra = ValueMap::object();

    static void Members(auto& self, auto& visit) {
        visit("gameId", self.gameId);
        visit("publishableKey", self.publishableKey);
        visit("endpoint", self.endpoint);
        visit("extra", self.extra);
    }
};

}  // namespace Velkin
