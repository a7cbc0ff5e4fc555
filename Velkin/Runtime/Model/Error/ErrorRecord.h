#pragma once

// The JSON shape of every failure reply from the Java side: {"error", "message",
// "detailMessage"}. Its class name is "_Error"; the C++ type is named ErrorRecord because an
// identifier that starts with an underscore and a capital letter is reserved.

#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ErrorRecord final : public SerializableRecord<ErrorRecord> {
public:
    static constexpr std::string_view kClassName = "_Error";

    std::optional<std::string> error;
    std::optional<std::string> message;
    std::optional<std::string> detailMessage;

    static void Members(auto& self, auto& visit) {
        visit("error", self.error);
        visit("message", self.message);
        visit("detailMessage", self.detailMessage);
    }
};

}  // namespace Velkin
