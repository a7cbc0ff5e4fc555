#pragma once

// Masks the values of secret keys in a text before it is logged: the SDK's tokens
// ("identityToken", "token", "orderToken"), its "publishableKey" and the crash-report DSN
// ("sentry_android_dsn", "dsn"). Keys are matched without regard to letter case.
//
// The text need not be valid JSON: replies that could not be read are logged too, so the scan
// is lexical. Wherever a JSON string that names a secret key is followed by a colon, the value
// after it is replaced by "***": a string keeps its quotes ("token":"***"), an unterminated
// string is masked to the end of the text, and a bare number or word is masked up to the next
// delimiter. true, false and null are left as they are.
//
//   SecretMask::Apply(R"({"token":"abc","status":3})")   // {"token":"***","status":3}
//
// Only for log lines: the texts sent to the Java side are never masked. Pure; any thread.

#include <string>
#include <string_view>

namespace Velkin::Core {

class SecretMask {
public:
    static constexpr std::string_view kMask = "***";

    static bool IsSecretKey(std::string_view key);
    static std::string Apply(std::string_view text);
};

}  // namespace Velkin::Core
