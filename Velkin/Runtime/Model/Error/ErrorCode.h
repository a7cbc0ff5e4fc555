#pragma once

// The codes that Error::Code carries, for the game to compare with. Nothing inside the SDK
// compares codes; the Java side may send others, which are kept as they are.
//
//   if (result.Error() && result.Error()->Code() == Velkin::ErrorCode::UserCancelled) { ... }

#include <string_view>

namespace Velkin {

struct ErrorCode {
    static constexpr std::string_view InvalidArguments = "INVALID_ARGUMENTS";
    static constexpr std::string_view LoginError = "LOGIN_ERROR";
    static constexpr std::string_view StoreError = "STORE_ERROR";
    static constexpr std::string_view Pending = "PENDING";
    static constexpr std::string_view InvalidShortLink = "INVALID_SHORT_LINK";
    static constexpr std::string_view InvalidGameData = "INVALID_GAME_DATA";
    static constexpr std::string_view InvalidAnnouncementsUrl = "INVALID_ANNOUNCEMENTS_URL";
    static constexpr std::string_view InvalidComplainsUrl = "INVALID_COMPLAIN_URL";
    static constexpr std::string_view InvalidGiftCodeUrl = "INVALID_GIFT_CODE_URL";
    static constexpr std::string_view UserCancelled = "USER_CANCELLED";
    static constexpr std::string_view NetworkError = "NETWORK_ERROR";
    static constexpr std::string_view ServerError = "SERVER_ERROR";
    static constexpr std::string_view thirdPartyError = "THIRD_PARTY_ERROR";
    static constexpr std::string_view UnknownError = "UNKNOWN_ERROR";
};

}  // namespace Velkin
