#pragma once

// The answer to a share: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ShareResult final : public SerializableRecord<ShareResult> {
public:
    static constexpr std::string_view kClassName = "ShareResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
