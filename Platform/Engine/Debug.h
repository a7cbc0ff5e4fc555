#pragma once

// The engine log. Four levels, written to stderr by default; SetSink replaces the writer (the
// host's log file, a test's capture). Every call is safe from any thread: one process-wide mutex
// orders the lines and guards the sink slot.
//
//   Engine::Debug::Log("fetching configuration");
//   Engine::Debug::LogError(fmt::format("load failed: {}", code));

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogType { Log, Warning, Error, Exception };

std::string_view LogTypeName(LogType type);

class Debug {
public:
    using Sink = std::function<void(LogType, std::string_view)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void LogException(const std::exception& exception);
    static void Write(LogType type, std::string_view message);

    // Replaces the stderr writer; an empty sink restores it. Returns the previous sink.
    static Sink SetSink(Sink sink);
};

}  // namespace Engine
