/*
 * Holds an optional profile text and an integer level, and ties each to its key in Members. A new
 * field needs a line there too, or the visitor does not see it.
 */
#pragma once

// An announcements check (Java "CheckAnnouncements").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class CheckAnnouncementsOptions final : public SerializableRecord<CheckAnnouncementsOptions> {
public:
    static constexpr std::string_view kClassName = "CheckAnnouncementsOptions";

    std::optional<std::string> Profile;
    int32_t Level = 0;

    static void Members(auto& self, auto& visit) {
        visit("Profile", self.Profile);
        visit("Level", self.Level);
    }
};

}  // namespace Velkin
