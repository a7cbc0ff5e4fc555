/*
 * Carries two optional ids and names them once in Members, which serves writing and reading alike.
 */
#pragma once

// An ad preload request (Java "PreloadAd").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class PreloadAdOptions final : public SerializableRecord<PreloadAdOptions> {
public:
    static constexpr std::string_view kClassName = "PreloadAdOptions";

    // An id left unset is written as null, not dropped: a new record gives
    // {"placementId":null,"scenarioId":null}.
    std::optional<std::string> placementId;
    std::optional<std::string> scenarioId;

    static void Members(auto& self, auto& visit) {
        visit("placementId", self.placementId);
        visit("scenarioId", self.scenarioId);
    }
};

}  // namespace Velkin
