/*
 * Reads one optional text from the answer, by the key listed in Members.
 */
#pragma once

// The answer to a logout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class LogoutResult final : public SerializableRecord<LogoutResult> {
public:
    static constexpr std::string_view kClassName = "LogoutResult";

    // A JSON number is accepted and kept as text: 12 reads as "12".
    std::optional<std::string> velkinId;

    static void Members(auto& self, auto& visit) { visit("velkinId", self.velkinId); }
};

}  // namespace Velkin
