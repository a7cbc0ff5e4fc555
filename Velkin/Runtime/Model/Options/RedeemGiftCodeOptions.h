/*
 * Gathers the server, role, code and size values of a page request and maps them to JSON keys
 * through Members.
 */
#pragma once

// Opens the gift-code page (Java "RedeemGiftCode").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class RedeemGiftCodeOptions final : public SerializableRecord<RedeemGiftCodeOptions> {
public:
    static constexpr std::string_view kClassName = "RedeemGiftCodeOptions";

    // An integer here, while RoleInfo holds its serverId as text. Left alone it is written as 0,
    // whereas an unset RoleId is written as null.
    int32_t ServerId = 0;
    std::optional<std::string> RoleId;
    std::optional<std::string> GiftCode;
    std::optional<std::string> RoleName;
    int32_t Width = 0;
    int32_t Height = 0;

    static void Members(auto& self, auto& visit) {
        visit("ServerId", self.ServerId);
        visit("RoleId", self.RoleId);
        visit("GiftCode", self.GiftCode);
        visit("RoleName", self.RoleName);
        visit("Width", self.Width);
        visit("Height", self.Height);
    }
};

}  // namespace Velkin
