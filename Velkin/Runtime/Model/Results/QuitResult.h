#pragma once

// The answer to a quit: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class QuitResult final : public SerializableRecord<QuitResult> {
public:
    static constexpr std::string_view kClassName = "QuitResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
