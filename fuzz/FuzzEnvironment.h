#pragma once

// What every fuzz target shares: the process-wide set-up made once (temporary persistent-data and
// resources folders, the application's facts, the virtual clock, the in-process Java side with
// the SDK wrapper's stand-in, a capturing log sink), the reset between inputs, and the checks of
// the invariants that hold for every outside input.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();   // set up once, reset
//       ... feed the input through the road real input takes ...
//       env.CheckNoSecretLogged(Fuzz::SecretValuesIn(text));
//       return 0;
//   }
//
// A broken invariant prints what broke and the log lines so far, then traps, so libFuzzer keeps
// the input as a crash. Every target runs on one thread: the engine's main thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Debug.h"

namespace Java {
class InProcessJavaBackend;
class VelkinSdkWrapperStub;
}  // namespace Java

namespace Fuzz {

// The value a target uses as the cipher's key and IV: distinctive, so a log line quoting either
// is found by a plain search.
inline constexpr std::string_view kPlantedCipherKey = "fzK3y-0123456789";
inline constexpr std::string_view kPlantedCipherIv = "fzIv-9876543210x";

class FuzzEnvironment {
public:
    struct LogLine {
        Engine::LogType type;
        std::string message;
    };

    // The environment, set up on the first call; every call resets it for a new input.
    static FuzzEnvironment& Begin();
    // For targets of pure functions: the environment set up once and never reset, the log emptied.
    static FuzzEnvironment& Once();

    // Restores every process-wide state to its defaults and sets the environment up again (empty
    // folders, facts, clock, Java side, the SDK's bridge object); the log is emptied.
    void Reset();

    // One frame of the player (delivers posted Java replies).
    void Step();

    const std::filesystem::path& Root() const { return root_; }
    const std::filesystem::path& PersistentDataPath() const { return persistent_; }
    const std::filesystem::path& ResourcesPath() const { return resources_; }
    Java::VelkinSdkWrapperStub& Sdk() const { return *sdk_; }

    const std::vector<LogLine>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    size_t CountLog(Engine::LogType type) const;

    // Every check traps on failure, naming `what`.
    // No log line contains any of the values (empty values are skipped).
    void CheckNoSecretLogged(const std::vector<std::string>& secrets) const;
    // No log line quotes the planted cipher key or IV, or a secret of the input (SecretValuesIn).
    void CheckNoSecretLoggedFrom(std::string_view input) const;
    // No log line contains a control character (U+0000..U+001F, U+007F); outside text is quoted
    // with its control characters escaped. `allowLineBreaks` admits "\n" and "\t", which some
    // multi-line reports lay out themselves.
    void CheckNoControlCharactersLogged(bool allowLineBreaks) const;
    // No message handler, routine or callback let an exception reach the player.
    void CheckNoExceptionLogged() const;

private:
    FuzzEnvironment();
    void Prepare();

    std::filesystem::path root_;
    std::filesystem::path persistent_;
    std::filesystem::path resources_;
    std::shared_ptr<Java::InProcessJavaBackend> java_;
    std::unique_ptr<Java::VelkinSdkWrapperStub> sdk_;
    std::vector<LogLine> log_;
};

// Prints the failure with the log so far and traps.
[[noreturn]] void Fail(std::string_view what);
inline void Check(bool condition, std::string_view what) {
    if (!condition) Fail(what);
}

// Values of secret keys as they appear in a text, found lexically so that malformed and
// double-encoded replies count too: after a key named like a secret ("identityToken", "token",
// "orderToken", "publishableKey", "sentry_android_dsn", "dsn"; any letter case) in quotes (or
// escaped quotes, or single quotes) and then a colon, the first run of letters, digits, "-" and "_"
// behind any quotes, backslashes, brackets and blanks. Runs shorter than 6 characters are left
// out: they would match constant log text by chance. A run that also appears elsewhere in the
// text is left out too, since the same characters may stand in a field that is not secret.
std::vector<std::string> SecretValuesIn(std::string_view text);

// The text with every copy of `value` replaced by a twin of the same length and shape (letters
// turned by 13, digits by 5), so that a document reads the same way with another secret. A
// reader's message that still holds `value` for the twin text uses it as a word of its own.
std::string WithTwinOf(std::string_view text, std::string_view value);

// The secrets of `input` (SecretValuesIn), less those the road uses as words of its own, and the
// planted cipher key and IV: `road` runs the road on a text, its lines landing in the log, and a
// value still logged when the input holds a twin of it instead is the road's own word. The log
// holds the lines of the road on `input` afterwards.
std::vector<std::string> SecretsNotOwnWords(FuzzEnvironment& env, std::string_view input,
                                            const std::function<void(std::string_view)>& road);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes a file (parent folders made).
void WriteFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace Fuzz
