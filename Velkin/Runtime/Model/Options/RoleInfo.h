/*
 * Describes a role and its server, and maps the fields to JSON keys through the one list in
 * Members.
 */
#pragma once

// The game role reported by "ReportCreateRole" and "ReportEnterGame".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class RoleInfo final : public SerializableRecord<RoleInfo> {
public:
    static constexpr std::string_view kClassName = "RoleInfo";

    std::optional<std::string> roleId;
    int32_t roleLevel = 0;
    // 64 bits wide, so a value above 2147483647 is kept; the same value in roleLevel is refused on
    // reading.
    int64_t roleCreateTime = 0;
    std::optional<std::string> roleName;
    // Held as text, so a JSON number 7 reads as "7".
    std::optional<std::string> serverId;
    std::optional<std::string> serverName;

    static void Members(auto& self, auto& visit) {
        visit("roleId", self.roleId);
        visit("roleLevel", self.roleLevel);
        visit("roleCreateTime", self.roleCreateTime);
        visit("roleName", self.roleName);
        visit("serverId", self.serverId);
        visit("serverName", self.serverName);
    }
};

}  // namespace Velkin
