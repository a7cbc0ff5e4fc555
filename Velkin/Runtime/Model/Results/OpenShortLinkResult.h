#pragma once

// The answer to a short link: no members; any JSON object reads as one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class OpenShortLinkResult final : public SerializableRecord<OpenShortLinkResult> {
public:
    static constexpr std::string_view kClassName = "OpenShortLinkResult";

    static void Members(auto& /*self*/, auto& /*visit*/) {}
};

}  // namespace Velkin
