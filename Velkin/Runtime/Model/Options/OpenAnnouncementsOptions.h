/*
 * Holds a page request as one optional text and three integers, and lists them once in Members for
 * both writing and reading.
 */
#pragma once

// Opens the announcements page (Java "OpenAnnouncements").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class OpenAnnouncementsOptions final : public SerializableRecord<OpenAnnouncementsOptions> {
public:
    static constexpr std::string_view kClassName = "OpenAnnouncementsOptions";

    std::optional<std::string> Profile;
    int32_t Level = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    // The order here is the key order, so a new record writes
    // {"Profile":null,"Level":0,"Width":0,"Height":0}.
    static void Members(auto& self, auto& visit) {
        visit("Profile", self.Profile);
        visit("Level", self.Level);
        visit("Width", self.Width);
        visit("Height", self.Height);
    }
};

}  // namespace Velkin
