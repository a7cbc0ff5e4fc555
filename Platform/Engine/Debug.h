#pragma once

// The engine log. Four levels, written to stderr by default; tests install a capturing sink
// (see LogCapture). Every call is safe from any thread: one process-wide mutex orders the lines
// and guards the sink slot.
//
//   Engine::Debug::Log("fetching configuration");
//   Engine::Debug::LogError(fmt::format("load failed: {}", code));

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Captures every engine log line while it lives, and restores the previous sink on
// destruction. Lines are also kept when the engine logs from another thread.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // Number of lines of this type whose text contains the fragment.
    int Count(LogType type, std::string_view fragment = {}) const;
    bool Contains(LogType type, std::string_view fragment) const { return Count(type, fragment) > 0; }
    // Whether any line of any type contains the fragment (for "no secret was logged" checks).
    bool AnyContains(std::string_view fragment) const;
    void Clear();

private:
    Debug::Sink previous_;
    struct State;
    State* state_;
};

}  // namespace Engine
