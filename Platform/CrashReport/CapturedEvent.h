#pragma once

// One message captured by the crash-report client, with the scope it was captured under.

#include <nlohmann/json.hpp>
#include <string>

#include "Platform/CrashReport/EventLevel.h"
#include "Platform/CrashReport/Scope.h"

namespace CrashReport {

struct CapturedEvent {
    std::string message;
    EventLevel level = EventLevel::Info;
    Scope scope;
    // Seconds since the Unix epoch, from the engine's wall clock.
    double timestamp = 0;

    // {"timestamp", "level", "message", "tags", "user": {"id"}, "fingerprint"}: the line the
    // desktop events file holds.
    nlohmann::ordered_json ToJson() const;
};

}  // namespace CrashReport
