#pragma once

// The engine's five log levels as the crash-report client names and numbers them, for the
// per-level breadcrumb switches of CrashReportOptions.

#include <string_view>

namespace CrashReport {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception"; "" for a value outside the five.
constexpr std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "";
}

}  // namespace CrashReport
