/*
 * Pairs the same two optional ids, under the same keys, as PreloadAdOptions, but with its own
 * class name.
 */
#pragma once

// An ad show request (Java "ShowAd").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ShowAdOptions final : public SerializableRecord<ShowAdOptions> {
public:
    static constexpr std::string_view kClassName = "ShowAdOptions";

    std::optional<std::string> placementId;
    std::optional<std::string> scenarioId;

    // Keys are matched exactly on reading, so "PlacementId" would count as unknown and leave the
    // member absent.
    static void Members(auto& self, auto& visit) {
        visit("placementId", self.placementId);
        visit("scenarioId", self.scenarioId);
    }
};

}  // namespace Velkin
