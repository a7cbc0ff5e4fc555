/*
 * Carries the target, category, server, role and context of a complaint, together with a width and
 * height, as one record. Members pairs each field with its key and passes them to whatever visitor
 * the caller supplies.
 */
#pragma once

// Opens the complaint page (Java "Complain"). `ServerId` is a text here and an integer in
// RedeemGiftCodeOptions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ComplainOptions final : public SerializableRecord<ComplainOptions> {
public:
    static constexpr std::string_view kClassName = "ComplainOptions";

    std::optional<std::string> TargetType;
    std::optional<std::string> TargetId;
    std::optional<std::string> TargetName;
    std::optional<std::string> Category;
    std::optional<std::string> ServerId;
    std::optional<std::string> RoleId;
    std::optional<std::string> RoleName;
    std::optional<std::string> Context;
    // The sizes are plain integers starting at 0, so unlike the optional texts they cannot show
    // that they were left unset.
    int32_t Width = 0;
    int32_t Height = 0;

    // auto& also binds to a const record, so this one list can serve visitors that read the fields
    // and visitors that fill them.
    static void Members(auto& self, auto& visit) {
        visit("TargetType", self.TargetType);
        visit("TargetId", self.TargetId);
        visit("TargetName", self.TargetName);
        visit("Category", self.Category);
        visit("ServerId", self.ServerId);
        visit("RoleId", self.RoleId);
        visit("RoleName", self.RoleName);
        visit("Context", self.Context);
        visit("Width", self.Width);
        visit("Height", self.Height);
    }
};

}  // namespace Velkin
