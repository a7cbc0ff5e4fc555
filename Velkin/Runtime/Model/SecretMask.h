#pragma once

// Masks the values of secret keys in a text before it is logged: the SDK's tokens
// ("identityToken", "token", "orderToken"), its "publishableKey" and the crash-report DSN
// ("sentry_android_dsn", "dsn"). Keys are matched without regard to letter case.
//
// Apply, for a text that is JSON: wherever a string that names a secret key is followed by a
// colon, the value after it is replaced by "***": a string keeps its quotes ("token":"***"), an
// array or object goes whole, a number goes up to the next delimiter; true, false and null are
// left as they are. A string value that itself holds JSON (a reply packed into a reply) is
// masked the same way inside; one that mentions a secret key name and goes on with ':' or '='
// after it is masked as an unreadable text.
//
//   SecretMask::Apply(R"({"token":"abc","status":3})")   // {"token":"***","status":3}
//
// MaskUnreadable, for a text that is not JSON (or could not be read as what it should be): a
// lexical scan of such a text cannot be trusted (single quotes, stray quotes, escapes), so when
// the text mentions a secret key name anywhere, letter case ignored and after undoing backslash
// escapes any number of times, everything from the first mention on becomes "***". Apply uses
// it for every text that is not JSON.
//
//   SecretMask::MaskUnreadable("{'token':'abc'}")         // {'***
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
    static std::string MaskUnreadable(std::string_view text);
};

}  // namespace Velkin::Core
