#pragma once

// The answer to an app update: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class UpdateGameResult final : public SerializableRecord<UpdateGameResult> {
public:
    static constexpr std::string_view kClassName = "UpdateGameResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
