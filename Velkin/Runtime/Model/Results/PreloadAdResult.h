/*
 * Reads one optional id, under the same placementId key that PreloadAdOptions writes.
 */
#pragma once

// The answer to an ad preload.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class PreloadAdResult final : public SerializableRecord<PreloadAdResult> {
public:
    static constexpr std::string_view kClassName = "PreloadAdResult";

    // An empty string stays a present, empty text; null gives absent.
    std::optional<std::string> placementId;

    static void Members(auto& self, auto& visit) { visit("placementId", self.placementId); }
};

}  // namespace Velkin
