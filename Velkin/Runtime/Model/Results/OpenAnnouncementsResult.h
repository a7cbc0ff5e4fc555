#pragma once

// The answer to the announcements page: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class OpenAnnouncementsResult final : public SerializableRecord<OpenAnnouncementsResult> {
public:
    static constexpr std::string_view kClassName = "OpenAnnouncementsResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
