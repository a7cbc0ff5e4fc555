#pragma once

// The level of a captured message.

#include <string_view>

namespace CrashReport {

enum class EventLevel { Debug, Info, Warning, Error, Fatal };

// "debug", "info", "warning", "error", "fatal": the form written to the events file.
constexpr std::string_view EventLevelName(EventLevel level) {
    switch (level) {
        case EventLevel::Debug:
            return "debug";
        case EventLevel::Info:
            return "info";
        case EventLevel::Warning:
            return "warning";
        case EventLevel::Error:
            return "error";
        case EventLevel::Fatal:
            return "fatal";
    }
    return "info";
}

}  // namespace CrashReport
