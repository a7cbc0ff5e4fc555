/*
 * Keeps analytics state in memory, one entry per app id, and turns calls on it into data records.
 * Calls that change an instance are journalled and shown to the observer before they look the
 * instance up, and do no more if none matches; the getters skip the journal. Track and UserSet
 * append to an instance's pending queue, and Flush moves that queue to its sent list. Identity,
 * super properties and the time offset are read when a record is made, so they must be set before
 * the event they should affect.
 */
#include "Platform/Analytics/AnalyticsClient.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"

namespace Analytics {

namespace {

// A random version-4 UUID in its usual text form.
std::string NewUuid() {
    std::random_device device;
    // The distribution is over unsigned because the standard does not allow character types here.
    // Both bounds are inclusive, so each draw fits one byte.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(device));
    // The high half of byte 6 carries the version and the top two bits of byte 8 the variant, so
    // the random bits there are overwritten: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
    // becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 group the 32 hex digits as 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

// Arguments must be objects; null stands for "no properties".
nlohmann::ordered_json ObjectOrEmpty(const nlohmann::ordered_json& properties, std::string_view operation) {
    if (properties.is_null()) return nlohmann::ordered_json::object();
    if (!properties.is_object()) {
        // The callers run this check before Record, so a rejected argument leaves neither a
        // journal entry nor a changed instance.
        throw std::invalid_argument(
            fmt::format("Analytics {}: the properties must be a JSON object", operation));
    }
    return properties;
}

// The source wins on a shared key: {"a":2,"b":3} merged into {"a":1} gives {"a":2,"b":3}. A key
// already present keeps its position, and a nested object is replaced whole, not merged.
void MergeInto(nlohmann::ordered_json& target, const nlohmann::ordered_json& source) {
    for (const auto& [key, value] : source.items()) target[key] = value;
}

}  // namespace

AnalyticsClient& AnalyticsClient::Instance() {
    static AnalyticsClient client;
    return client;
}

// In place, so that references taken from Instance() stay valid.
void AnalyticsClient::ResetForTests() { Instance() = AnalyticsClient(); }

// The operations call this before they take effect, so the observer sees the state from before the
// call. The app id is kept as passed: "" is not resolved to the default id.
void AnalyticsClient::Record(std::string operation, std::string_view appId, Properties arguments) {
    calls_.push_back({std::move(operation), std::string(appId), std::move(arguments)});
    if (observer_) {
        // Copied: the observer may itself call into the client and grow the journal.
        const AnalyticsCall call = calls_.back();
        observer_(call);
    }
}

void AnalyticsClient::Say(std::string_view line) const {
    if (logEnabled_) Engine::Debug::Log(fmt::format("[Analytics] {}", line));
}

// An empty app id resolves to the default one. Before the first successful Init the default is
// empty too, and since Init stores no empty id, the lookup then fails. The pointer stays valid
// while other instances are added, because map nodes do not move.
AnalyticsClient::InstanceState* AnalyticsClient::Find(std::string_view appId, std::string_view operation) {
    auto found = instances_.find(appId.empty() ? std::string_view(defaultAppId_) : appId);
    if (found != instances_.end()) return &found->second;
    Say(fmt::format("{} ignored: no instance is initialised for the app id \"{}\"", operation, appId));
    return nullptr;
}

// The getters' lookup is silent: asking about an unknown app id logs nothing.
const AnalyticsClient::InstanceState* AnalyticsClient::Find(std::string_view appId) const {
    auto found = instances_.find(appId.empty() ? std::string_view(defaultAppId_) : appId);
    return found != instances_.end() ? &found->second : nullptr;
}

void AnalyticsClient::Init(const std::string& appId, const std::string& serverUrl) {
    Record("Init", appId, {{"appId", appId}, {"serverUrl", serverUrl}});
    if (appId.empty() || serverUrl.empty()) {
        Engine::Debug::LogWarning(
            "[Analytics] Init refused: the app id and the receiver URL must not be empty");
        return;
    }
    // After Init("a", "u1"), a call of Init("a", "u2") is journalled but keeps "u1".
    if (instances_.contains(appId)) return;
    InstanceState instance;
    instance.appId = appId;
    instance.serverUrl = serverUrl;
    instances_.emplace(appId, std::move(instance));
    // Later instances find the default already set, so they do not take over calls made with an
    // empty app id.
    if (defaultAppId_.empty()) defaultAppId_ = appId;
    Say(fmt::format("instance \"{}\" initialised", appId));
}

bool AnalyticsClient::IsInitialized(std::string_view appId) const { return Find(appId) != nullptr; }

std::optional<std::string> AnalyticsClient::ServerUrl(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    if (instance == nullptr) return std::nullopt;
    return instance->serverUrl;
}

void AnalyticsClient::EnableLog(bool enabled) {
    Record("EnableLog", "", {{"enabled", enabled}});
    logEnabled_ = enabled;
}

void AnalyticsClient::Identify(const std::string& distinctId, std::string_view appId) {
    Record("Identify", appId, {{"distinctId", distinctId}});
    InstanceState* instance = Find(appId, "Identify");
    // An empty id leaves an earlier Identify in force.
    if (instance == nullptr || distinctId.empty()) return;
    instance->identifiedId = distinctId;
}

// The generated id is made on first need and shared by the instances without an identified id, so
// two of them report the same value.
std::string AnalyticsClient::DistinctIdOf(const InstanceState& instance) const {
    if (instance.identifiedId) return *instance.identifiedId;
    if (generatedId_.empty()) generatedId_ = NewUuid();
    return generatedId_;
}

std::string AnalyticsClient::GetDistinctId(std::string_view appId) const {
    if (const InstanceState* instance = Find(appId)) return DistinctIdOf(*instance);
    // An id handed out before Init is the same one that instances fall back to later.
    if (generatedId_.empty()) generatedId_ = NewUuid();
    return generatedId_;
}

void AnalyticsClient::Login(const std::string& accountId, std::string_view appId) {
    Record("Login", appId, {{"accountId", accountId}});
    InstanceState* instance = Find(appId, "Login");
    if (instance == nullptr) return;
    if (accountId.empty()) {
        Say("Login ignored: the account id is empty");
        return;
    }
    instance->accountId = accountId;
}

void AnalyticsClient::Logout(std::string_view appId) {
    Record("Logout", appId, Properties::object());
    // Only the account is cleared; the distinct id, the super properties and queued records stay.
    if (InstanceState* instance = Find(appId, "Logout")) instance->accountId.reset();
}

std::optional<std::string> AnalyticsClient::GetAccountId(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->accountId : std::nullopt;
}

void AnalyticsClient::EnableAutoTrack(int mask, const Properties& properties, std::string_view appId) {
    Properties extra = ObjectOrEmpty(properties, "EnableAutoTrack");
    // The journal entry takes a copy of the properties, which must happen before they are moved
    // into the instance below.
    Record("EnableAutoTrack", appId, {{"mask", mask}, {"properties", extra}});
    InstanceState* instance = Find(appId, "EnableAutoTrack");
    if (instance == nullptr) return;
    // A second call replaces both mask and properties instead of adding to them.
    instance->autoTrackMask = mask;
    instance->autoTrackProperties = std::move(extra);
}

int AnalyticsClient::GetAutoTrackMask(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->autoTrackMask : 0;
}

// Builds the fields that events and user records share. Identity is fixed here, so a later Login
// or Identify does not alter records already queued.
AnalyticsClient::Properties AnalyticsClient::MakeRecord(const InstanceState& instance,
                                                        std::string_view type) const {
    // Fractions of a millisecond are dropped: a clock at 12.3456 s gives 12345, and with an offset
    // of 500 the record carries 12845.
    const double nowMilliseconds = std::floor(Engine::Time::WallClockUnixSeconds() * 1000.0);
    Properties record = Properties::object();
    record["#type"] = type;
    record["#time"] = static_cast<int64_t>(nowMilliseconds) + timeOffsetMilliseconds_;
    record["#distinct_id"] = DistinctIdOf(instance);
    // Without a login the key is left out, not written as null.
    if (instance.accountId) record["#account_id"] = *instance.accountId;
    return record;
}

void AnalyticsClient::Track(const std::string& eventName, const Properties& properties,
                            std::string_view appId) {
    Properties own = ObjectOrEmpty(properties, "Track");
    Record("Track", appId, {{"eventName", eventName}, {"properties", own}});
    InstanceState* instance = Find(appId, "Track");
    if (instance == nullptr) return;
    Properties record = MakeRecord(*instance, "track");
    record["#event_name"] = eventName;
    // This copy keeps later super-property changes out of the queued event. Super properties
    // {"a":1,"b":2} with own {"b":3} give {"a":1,"b":3}.
    Properties merged = instance->superProperties;
    MergeInto(merged, own);
    record["properties"] = std::move(merged);
    instance->pending.push_back(std::move(record));
    Say(fmt::format("event \"{}\" queued", eventName));
}

void AnalyticsClient::Flush(std::string_view appId) {
    Record("Flush", appId, Properties::object());
    InstanceState* instance = Find(appId, "Flush");
    if (instance == nullptr) return;
    std::vector<Properties> flushed = std::move(instance->pending);
    // A moved-from vector has no specified content, so the clear makes sure the queue is empty.
    instance->pending.clear();
    // The file must be written before the loop below moves the records' contents away.
    if (Engine::IsDesktopPlatform(Engine::Application::platform())) WriteToEventsFile(flushed);
    for (Properties& record : flushed) instance->sent.push_back(std::move(record));
}

void AnalyticsClient::WriteToEventsFile(const std::vector<Properties>& records) const {
    const std::string folder = Engine::Application::persistentDataPath();
    // Flushing an empty queue returns before the stream is opened, so it creates no file.
    if (folder.empty() || records.empty()) return;
    const std::filesystem::path path = std::filesystem::path(folder) / kEventsFileName;
    // Append mode keeps the lines of earlier flushes, and binary mode keeps each line end a single
    // byte on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (const Properties& record : records) {
        // Replacement keeps one bad text from losing the whole line.
        out << record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    // Stream errors stick, so one check after the loop covers a failed open as well as failed
    // writes.
    if (!out) Engine::Debug::LogWarning("[Analytics] could not append to the events file");
}

void AnalyticsClient::SetSuperProperties(const Properties& properties, std::string_view appId) {
    Properties set = ObjectOrEmpty(properties, "SetSuperProperties");
    Record("SetSuperProperties", appId, {{"properties", set}});
    if (InstanceState* instance = Find(appId, "SetSuperProperties"))
        MergeInto(instance->superProperties, set);
}

void AnalyticsClient::UnsetSuperProperty(const std::string& property, std::string_view appId) {
    Record("UnsetSuperProperty", appId, {{"property", property}});
    // Erasing a property that is not set does nothing.
    if (InstanceState* instance = Find(appId, "UnsetSuperProperty"))
        instance->superProperties.erase(property);
}

void AnalyticsClient::ClearSuperProperties(std::string_view appId) {
    Record("ClearSuperProperties", appId, Properties::object());
    if (InstanceState* instance = Find(appId, "ClearSuperProperties")) {
        instance->superProperties = Properties::object();
    }
}

AnalyticsClient::Properties AnalyticsClient::GetSuperProperties(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->superProperties : Properties::object();
}

void AnalyticsClient::UserSet(const Properties& properties, std::string_view appId) {
    Properties set = ObjectOrEmpty(properties, "UserSet");
    Record("UserSet", appId, {{"properties", set}});
    InstanceState* instance = Find(appId, "UserSet");
    if (instance == nullptr) return;
    // The instance accumulates properties over calls, while the record carries only those of this
    // call. The merge comes first because the set is moved into the record afterwards.
    MergeInto(instance->userProperties, set);
    Properties record = MakeRecord(*instance, "user_set");
    record["properties"] = std::move(set);
    instance->pending.push_back(std::move(record));
}

AnalyticsClient::Properties AnalyticsClient::GetUserProperties(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->userProperties : Properties::object();
}

void AnalyticsClient::CalibrateTime(int64_t timestampMilliseconds) {
    Record("CalibrateTime", "", {{"timestamp", timestampMilliseconds}});
    const double nowMilliseconds = std::floor(Engine::Time::WallClockUnixSeconds() * 1000.0);
    // The offset is the given time minus the local clock: 5000 given at a clock of 3200 stores
    // 1800, which is added to later records of every instance. Queued records keep their times.
    timeOffsetMilliseconds_ = timestampMilliseconds - static_cast<int64_t>(nowMilliseconds);
}

// The caller gets a copy, which later tracking or flushing does not change.
std::vector<AnalyticsClient::Properties> AnalyticsClient::PendingRecords(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->pending : std::vector<Properties>{};
}

std::vector<AnalyticsClient::Properties> AnalyticsClient::SentRecords(std::string_view appId) const {
    const InstanceState* instance = Find(appId);
    return instance != nullptr ? instance->sent : std::vector<Properties>{};
}

}  // namespace Analytics

namespace {

// Constructing this namespace-scope object hands the reset function to the engine, with no
// explicit call needed.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "AnalyticsClient",
                                       &Analytics::AnalyticsClient::ResetForTests};

}  // namespace
