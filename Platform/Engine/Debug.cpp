/*
 * Funnels the log calls of all four levels through one writer, which hands each message to the
 * installed sink or, when the slot is empty, prints one line to stderr.
 */
#include "Platform/Engine/Debug.h"

#include <cstdio>
#include <mutex>

namespace Engine {

namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

Debug::Sink& SinkSlot() {
    static Debug::Sink sink;
    return sink;
}

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log: return "Info";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    return "Info";
}

void Debug::Write(LogType type, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (SinkSlot()) {
        // The sink runs with the log mutex held, so it must not log or call SetSink itself:
        // std::mutex is not recursive.
        SinkSlot()(type, message);
        return;
    }
    std::string_view name = LogTypeName(type);
    // A string_view need not end in a null character, so the lengths are passed as precisions.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogException(std::string_view message) { Write(LogType::Exception, message); }
void Debug::LogException(const std::exception& exception) { Write(LogType::Exception, exception.what()); }

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    // Moved out and returned, so the old sink is not destroyed under the lock.
    Sink previous = std::move(SinkSlot());
    SinkSlot() = std::move(sink);
    return previous;
}

}  // namespace Engine
