#pragma once

// An ad's state change. The token is a secret: never log it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Results/ShowAdStatus.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ShowAdResult final : public SerializableRecord<ShowAdResult> {
public:
    static constexpr std::string_view kClassName = "ShowAdResult";

    ShowAdStatus status = ShowAdStatus::START;
    std::optional<std::string> token;

    static void Members(auto& self, auto& visit) {
        visit("status", self.status);
        visit("token", self.token);
    }
};

}  // namespace Velkin
