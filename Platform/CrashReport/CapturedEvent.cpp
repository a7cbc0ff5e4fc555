/*
 * Turns a captured event and its scope into one JSON object with a fixed member order.
 */
#include "Platform/CrashReport/CapturedEvent.h"

namespace CrashReport {

nlohmann::ordered_json CapturedEvent::ToJson() const {
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();
    for (const auto& [key, value] : scope.Tags()) tags[key] = value;
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    // A missing user id becomes null, so the "id" key is present for every event.
    user["id"] = scope.User.id ? nlohmann::ordered_json(*scope.User.id) : nlohmann::ordered_json(nullptr);
    return {
        {"timestamp", timestamp},  {"level", EventLevelName(level)}, {"message", message},
        {"tags", std::move(tags)}, {"user", std::move(user)},        {"fingerprint", scope.Fingerprint},
    };
}

}  // namespace CrashReport
