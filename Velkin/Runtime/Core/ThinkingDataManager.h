#pragma once

// Sets up the analytics client from what the SDK's Java side hands over, and manages its super
// properties for the SDK.
//
// Setup (before-scene-load hook): reads the start-up parameters into `Parameters`; with an app
// id and a receiver URL it initialises the client, gives the app id's instance the Java side's
// device id as its distinct id, switches the client's logging, sets the super properties
// "distro" and "variant" and logs "ThinkingDataAnalytics initialized". With either missing or
// empty (also when the Java side hands over no parameter map at all) it only logs the warning
// "Initialization of ThinkingDataAnalytics aborted, received empty parameters". A failed
// parameter read raises before the client is touched.
//
// SetSuperProperties: entries whose value is null or an empty text are removed, one call each,
// in the map's order; the rest are set together in one call (also when none are left).
//
// Setup and GetSuperProperties ask the Java side through the queries the Native bridge hands in
// (NativeFacts).
//
// Main thread only; no state of its own (the client keeps it).

#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Core/NativeFacts.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"
#include "Velkin/Runtime/Model/ValueMap.h"

namespace Velkin::Core {

class ThinkingDataManager {
public:
    class Parameters final : public SerializableRecord<Parameters> {
    public:
        static constexpr std::string_view kClassName = "Parameters";

        std::optional<std::string> appId;
        std::optional<std::string> serverUrl;
        bool logEnabled = false;

        static void Members(auto& self, auto& visit) {
            visit("thinking_data_app_id", self.appId);
            visit("thinking_data_receiver_url", self.serverUrl);
            visit("thinking_data_log_enabled", self.logEnabled);
        }
    };

    static void Setup(const NativeFacts& facts);
    // Does nothing for an absent map; raises std::invalid_argument for a value that is not an object.
    static void SetSuperProperties(const std::optional<ValueMap>& properties);
    // {"distro": the Java side's distro, "variant": its variant}, absent texts as null.
    static ValueMap GetSuperProperties(const NativeFacts& facts);
    // extra["thinking_data_distinct_id"] = the client's current distinct id (replacing any).
    static void PutExtraWithDistinctId(ValueMap& extra);
};

}  // namespace Velkin::Core
