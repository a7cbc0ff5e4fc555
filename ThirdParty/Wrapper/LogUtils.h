#pragma once

// The client services' logging facade, used by the launcher, the platform wrapper, the parsers
// and the hot-loaded game. Four levels (LOG_LEVEL) map onto the engine log's channels: INFO to
// info, WARNING to warning, ERROR and EXCEPTION both to error. Nothing is added to a message: no
// prefix, level name or time stamp.
//
//   LogUtils::LogError("InitSDKFail");
//   LogUtils::LogErrorFormat("RetryHttpGet Fail {0}", url);
//   LogUtils::LogLocal("download resumed");      // appends "01 : download resumed\n" to local.log
//
// Formatted variants use the engine's composite formatter ("{0}", "{1:F2}"); a malformed format
// raises FormatException to the caller, as nothing here catches errors.
//
// The local log: `LogLocal` appends one entry per call to `strLocalPath`, by default the
// persistent-data folder + "/local.log", chosen on the first call unless the game set another
// path before. An entry is the calling thread's ManagedThreadId (at least two digits), " : ", the
// message unchanged and "\n". The file is opened, appended to and closed per entry, never
// truncated. A failure to open or write (a missing folder, no permission, full storage) raises
// std::system_error to the caller.
//
// Threading: `LogLocal`, `strLocalPath` and `SetStrLocalPath` are safe from any thread; one
// process-wide lock is held across reading or first setting the path and the whole
// open-append-close step, so entries never interleave. The other operations are called on the
// main thread (the engine log itself is thread-safe).

#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Engine/StringFormat.h"
#include "ThirdParty/Wrapper/LOG_LEVEL.h"

namespace ThirdParty::Extensions {

class LogUtils {
public:
    LogUtils() = delete;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    // The exception's full text (its type name and message) at the EXCEPTION level.
    static void LogException(const std::exception& e);

    static void LogFormat(std::string_view format, std::span<const Engine::FormatArg> args);
    static void LogWarningFormat(std::string_view format, std::span<const Engine::FormatArg> args);
    static void LogErrorFormat(std::string_view format, std::span<const Engine::FormatArg> args);

    template <typename... Args>
    requires(std::is_constructible_v<Engine::FormatArg, const Args&>&&...) static void LogFormat(
        std::string_view format, const Args&... args) {
        const Engine::FormatArg list[] = {Engine::FormatArg(args)..., Engine::FormatArg()};
        LogFormat(format, std::span<const Engine::FormatArg>(list, sizeof...(Args)));
    }
    template <typename... Args>
    requires(std::is_constructible_v<Engine::FormatArg, const Args&>&&...) static void LogWarningFormat(
        std::string_view format, const Args&... args) {
        const Engine::FormatArg list[] = {Engine::FormatArg(args)..., Engine::FormatArg()};
        LogWarningFormat(format, std::span<const Engine::FormatArg>(list, sizeof...(Args)));
    }
    template <typename... Args>
    requires(std::is_constructible_v<Engine::FormatArg, const Args&>&&...) static void LogErrorFormat(
        std::string_view format, const Args&... args) {
        const Engine::FormatArg list[] = {Engine::FormatArg(args)..., Engine::FormatArg()};
        LogErrorFormat(format, std::span<const Engine::FormatArg>(list, sizeof...(Args)));
    }

    static void LogLocal(std::string_view message);

    // The local log's path; empty until the first LogLocal (or SetStrLocalPath) fills it.
    static std::string strLocalPath();
    // Chooses the local log's file; a non-empty path is used unchanged from the next entry on.
    static void SetStrLocalPath(std::string path);

    // Forgets the local log's path (tests).
    static void ResetForTests();

    // The text an exception is logged with: its type name, ": " and its message.
    static std::string ExceptionText(const std::exception& e);

private:
    friend class LogUtilsTestPeer;

    static void DoLog(LOG_LEVEL nLogLevel, std::string_view message);
    static void DoLogFormat(LOG_LEVEL nLogLevel, std::string_view format,
                            std::span<const Engine::FormatArg> args);
};

}  // namespace ThirdParty::Extensions
