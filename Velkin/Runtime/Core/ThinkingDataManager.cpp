/*
 * Starts the analytics client from the Java side's parameters and keeps its super properties in
 * step with the values it is given. Setup feeds the result of GetSuperProperties into
 * SetSuperProperties, where a null entry means removal. The set-up answer handled by Initializer
 * goes through that same method, so both sources follow one rule.
 */
#include "Velkin/Runtime/Core/ThinkingDataManager.h"

#include <stdexcept>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Velkin/Runtime/Core/Log.h"

namespace Velkin::Core {

namespace {

bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// An absent text becomes a JSON null instead of a missing key, so SetSuperProperties unsets the
// property rather than leaving an earlier value in place.
ValueMap TextOrNull(const std::optional<std::string>& text) {
    return text ? ValueMap(*text) : ValueMap(nullptr);
}

}  // namespace

void ThinkingDataManager::Setup(const NativeFacts& facts) {
    // No parameter map at all reads as all defaults, which ends on the warning below.
    Parameters parameters = facts.ReadParameters<Parameters>().value_or(Parameters());
    if (IsNullOrEmpty(parameters.appId) || IsNullOrEmpty(parameters.serverUrl)) {
        Log::W<ThinkingDataManager>(
            "Initialization of ThinkingDataAnalytics aborted, received empty parameters");
        return;
    }
    Analytics::AnalyticsClient& client = Analytics::AnalyticsClient::Instance();
    // Both dereferences rely on the check above. Init comes first because the calls after it act
    // on the instance for this app id.
    client.Init(*parameters.appId, *parameters.serverUrl);
    client.Identify(facts.deviceId().value_or(""), *parameters.appId);
    client.EnableLog(parameters.logEnabled);
    SetSuperProperties(GetSuperProperties(facts));
    Log::I<ThinkingDataManager>("ThinkingDataAnalytics initialized");
}

void ThinkingDataManager::SetSuperProperties(const std::optional<ValueMap>& properties) {
    if (!properties || properties->is_null()) return;
    if (!properties->is_object()) throw std::invalid_argument("The super properties must be a JSON object");
    Analytics::AnalyticsClient& client = Analytics::AnalyticsClient::Instance();
    ValueMap kept = ValueMap::object();
    for (const auto& [key, value] : properties->items()) {
        // For {"a": 1, "b": "", "c": null}, b and c are unset one by one and {"a": 1} is set at
        // the end. Values such as 0 and false are kept.
        if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
            client.UnsetSuperProperty(key);
        } else {
            kept[key] = value;
        }
    }
    client.SetSuperProperties(kept);
}

ValueMap ThinkingDataManager::GetSuperProperties(const NativeFacts& facts) {
    ValueMap properties = ValueMap::object();
    properties["distro"] = TextOrNull(facts.distro());
    properties["variant"] = TextOrNull(facts.variant());
    return properties;
}

// The id is read at the time of the call, so Setup has to run first for the device id to be the
// one reported.
void ThinkingDataManager::PutExtraWithDistinctId(ValueMap& extra) {
    extra["thinking_data_distinct_id"] = Analytics::AnalyticsClient::Instance().GetDistinctId();
}

}  // namespace Velkin::Core
