#pragma once

// The logged-in account: the answer of Java "GetLoginInfo" and the body of LoginResult. The
// identity token is a secret: never log it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class LoginInfo final : public SerializableRecord<LoginInfo> {
public:
    static constexpr std::string_view kClassName = "LoginInfo";

    std::optional<std::string> velkinId;
    std::optional<std::string> identityToken;
    std::optional<std::string> idp;

    static void Members(auto& self, auto& visit) {
        visit("velkinId", self.velkinId);
        visit("identityToken", self.identityToken);
        visit("idp", self.idp);
    }
};

}  // namespace Velkin
