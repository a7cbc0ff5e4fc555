#pragma once

// The app-update request (Java "UpdateGame"): no members, always written as "{}".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class UpdateGameOptions final : public SerializableRecord<UpdateGameOptions> {
public:
    static constexpr std::string_view kClassName = "UpdateGameOptions";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
