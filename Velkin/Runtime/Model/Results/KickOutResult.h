/*
 * Reads one flag from the event, by the key listed in Members.
 */
#pragma once

// A kick-out event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class KickOutResult final : public SerializableRecord<KickOutResult> {
public:
    static constexpr std::string_view kClassName = "KickOutResult";

    // A missing key leaves false; the number 1 is refused, not read as true.
    bool shouldExit = false;

    static void Members(auto& self, auto& visit) { visit("shouldExit", self.shouldExit); }
};

}  // namespace Velkin
