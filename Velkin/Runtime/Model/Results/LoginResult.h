/*
 * Wraps an optional LoginInfo, whose own Members reads the nested object.
 */
#pragma once

// The answer to a login.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Results/LoginInfo.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class LoginResult final : public SerializableRecord<LoginResult> {
public:
    static constexpr std::string_view kClassName = "LoginResult";

    // Absent for null or a missing key; {"loginInfo":{}} gives a present LoginInfo with its texts
    // absent.
    std::optional<LoginInfo> loginInfo;

    static void Members(auto& self, auto& visit) { visit("loginInfo", self.loginInfo); }
};

}  // namespace Velkin
