/*
 * Reads a single flag from the answer, by the key listed in Members.
 */
#pragma once

// The answer to an announcements check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class CheckAnnouncementsResult final : public SerializableRecord<CheckAnnouncementsResult> {
public:
    static constexpr std::string_view kClassName = "CheckAnnouncementsResult";

    // Stays false when the key is missing, so {} reads as false; an explicit null raises
    // JsonReaderException.
    bool newAnnouncementsAvailable = false;

    static void Members(auto& self, auto& visit) {
        visit("newAnnouncementsAvailable", self.newAnnouncementsAvailable);
    }
};

}  // namespace Velkin
