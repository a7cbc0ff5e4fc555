#pragma once

// The answer to the complaint page: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ComplainResult final : public SerializableRecord<ComplainResult> {
public:
    static constexpr std::string_view kClassName = "ComplainResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
