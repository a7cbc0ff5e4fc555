/*
 * Turns the steps of the app's start into analytics events and forwards the game's own calls to
 * one analytics client. Each named step passes a fixed id and name to TrackEvent, which builds the
 * JSON properties, hands them to Track and, for a few ids, flushes. Track and Flush run inside
 * Guarded, so a client error is logged and the launch goes on. SetupTrack depends on its order:
 * old super properties are cleared first, the common ones set next, and step 1 sent last.
 */
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"

#include <exception>

#include "Platform/Analytics/AutoTrackEventType.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/ResetRegistration.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace ThirdParty {

using Extensions::LogUtils;
using Extensions::Utils;

namespace {

// The step names are the analytics dashboard's keys and must stay byte for byte as they are
// (UTF-8; steps 5 to 10 use the full-width comma U+FF0C).
constexpr const char* kStepAppStart = "启动APP";
constexpr const char* kStepLoadConfStart = "下载资源文件开始";
constexpr const char* kStepLoadConfDone = "下载资源文件完成";
constexpr const char* kStepLoadConfFail = "下载资源文件失败";
constexpr const char* kStepUpdateResStart = "资源热更，开始";
constexpr const char* kStepUpdateResFail = "资源热更，失败";
constexpr const char* kStepUpdateResDownload = "资源热更，下载开始";
constexpr const char* kStepUpdateResDownloadDone = "资源热更，下载完成";
constexpr const char* kStepUpdateResCompressFail = "资源热更，解压失败";
constexpr const char* kStepUpdateResSuccess = "资源热更，完成";
constexpr const char* kStepLoadingStart = "资源加载开始";
constexpr const char* kStepLoadingCodeStart = "加载程序资源开始";

// "Code sent: none" and "message sent: none".
constexpr int32_t kNoCode = -1;
constexpr const char* kNoMessage = "";

// Looked up again for each operation, so no reference to the client is kept here between calls.
Analytics::AnalyticsClient& Client() { return Analytics::AnalyticsClient::Instance(); }

// Steps that mark the road into the app; they must not wait for the client's own schedule.
bool FlushesAtOnce(int32_t eventId) { return eventId == 1 || eventId == 2 || eventId == 3 || eventId == 11; }

// Runs one client operation; what it raises is logged, never passed on.
template <class Operation>
void Guarded(Operation&& operation) {
    // Catches std::exception and what derives from it. The operation has finished, or failed, by
    // the time this returns.
    try {
        operation();
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
    }
}

// An absent text stays a JSON null.
TDAnalyticsWrapper::Properties TextValue(const std::optional<std::string>& text) {
    // Both branches are spelled as Properties to give the conditional one type; the
    // default-constructed value is the null.
    return text ? TDAnalyticsWrapper::Properties(*text) : TDAnalyticsWrapper::Properties();
}

}  // namespace

// A function-local static is built on the first call, so the slot is ready whatever order the
// source files' static objects are initialised in.
std::unique_ptr<TDAnalyticsWrapper>& TDAnalyticsWrapper::InstanceSlot() {
    static std::unique_ptr<TDAnalyticsWrapper> instance;
    return instance;
}

TDAnalyticsWrapper& TDAnalyticsWrapper::Instance() {
    std::unique_ptr<TDAnalyticsWrapper>& slot = InstanceSlot();
    // Plain `new` because the constructor is private, which std::make_unique could not reach.
    if (!slot) slot.reset(new TDAnalyticsWrapper());
    return *slot;
}

// References obtained from Instance before this call dangle afterwards; the next Instance call
// builds a new object.
void TDAnalyticsWrapper::ResetForTests() { InstanceSlot().reset(); }

void TDAnalyticsWrapper::Init() { SetupTrack(); }

void TDAnalyticsWrapper::SetupTrack() {
    // Not guarded: a client that cannot even take these is a set-up fault the caller must see.
    Client().EnableAutoTrack(Analytics::AutoTrackEventType::ALL);
    Client().EnableLog(false);
    // Must come before SetCommonSuperProperties, or it would wipe the four properties set there.
    Client().ClearSuperProperties();

    // A failure inside is logged and not raised, so step 1 below is still sent, only without the
    // common properties.
    SetCommonSuperProperties(false);
    UnsetSuperProperty("server_id");
    UnsetSuperProperty("server_name");
    // Comes last so that the common properties are already in place when the event is tracked. Id
    // 1 also makes TrackEvent flush.
    TrackEvent(1, kStepAppStart, kNoCode, kNoMessage);
}

void TDAnalyticsWrapper::SetCommonSuperProperties(bool /*inited*/) {
    Properties properties = Properties::object();
    // All values are gathered before any is handed to the client. If, for example, GetVariant
    // throws after three values were read, the early return drops those three as well, so the
    // client gets the full set or nothing.
    try {
        properties["os"] = BaseUtil::GetOS();
        properties["device_brand"] = Utils::GetDeviceName();
        // This may create the wrapper, together with its InitUtils call, when none is alive yet.
        ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
        properties["distro"] = TextValue(wrapper->GetChannelName());
        properties["variant"] = TextValue(wrapper->GetVariant());
    } catch (const std::exception& error) {
        LogUtils::LogError(Engine::LogText::Escape(error.what()));
        return;
    }
    SetSuperProperties(properties);
}

void TDAnalyticsWrapper::TrackEvent(int32_t eventId, const std::string& eventName, int32_t code,
                                    const std::optional<std::string>& log) {
    Properties properties = Properties::object();
    try {
        properties["client_event_id"] = std::to_string(eventId);
        properties["client_event_name"] = eventName;
        // Only -1 means "no code": 0 is sent as "0" and 404 as "404". A real code of -1 would be
        // left out of the event.
        if (code != kNoCode) properties["client_event_fail_code"] = std::to_string(code);
        // An absent message and an empty one both leave the property out, which is why the steps
        // can pass kNoMessage.
        if (log && !log->empty()) properties["client_event_fail_msg"] = *log;
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
        return;
    }
    Track(kEventName, properties);
    // Track swallows client errors, so this flush is still tried when tracking the event failed.
    if (FlushesAtOnce(eventId)) Flush();
}

void TDAnalyticsWrapper::LoadConfStart() { TrackEvent(2, kStepLoadConfStart, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::LoadConfDone() { TrackEvent(3, kStepLoadConfDone, kNoCode, kNoMessage); }

// With 404 and "timeout" the event carries id "4", fail code "404" and fail message "timeout". Id
// 4 is not flushed at once.
void TDAnalyticsWrapper::LoadConfFail(int32_t errCode, const std::optional<std::string>& errorMsg) {
    TrackEvent(4, kStepLoadConfFail, errCode, errorMsg);
}

void TDAnalyticsWrapper::UpdateResStart() { TrackEvent(5, kStepUpdateResStart, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::UpdateResFail() { TrackEvent(6, kStepUpdateResFail, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::UpdateResDownload() { TrackEvent(7, kStepUpdateResDownload, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::UpdateResDownloadDone() {
    TrackEvent(8, kStepUpdateResDownloadDone, kNoCode, kNoMessage);
}

void TDAnalyticsWrapper::UpdateResCompressFail(int32_t nErrorCode) {
    TrackEvent(9, kStepUpdateResCompressFail, nErrorCode, kNoMessage);
}

// Version 1005 is sent as fail code "1005", although the step is a success; a version of -1 would
// be omitted like any missing code.
void TDAnalyticsWrapper::UpdateResSuccess(int32_t nResVersion) {
    // The new resource version travels in the code property.
    TrackEvent(10, kStepUpdateResSuccess, nResVersion, kNoMessage);
}

void TDAnalyticsWrapper::LoadingStart() { TrackEvent(11, kStepLoadingStart, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::LoadingCodeStart() { TrackEvent(12, kStepLoadingCodeStart, kNoCode, kNoMessage); }

void TDAnalyticsWrapper::Login(const std::string& account) {
    Guarded([&] { Client().Login(account); });
}

void TDAnalyticsWrapper::Logout() {
    Guarded([] { Client().Logout(); });
}

// Capturing by reference is enough here and in the forwards below, because Guarded runs the lambda
// before it returns.
void TDAnalyticsWrapper::Track(const std::string& eventName, const Properties& properties) {
    Guarded([&] { Client().Track(eventName, properties); });
}

void TDAnalyticsWrapper::Flush() {
    Guarded([] { Client().Flush(); });
}

void TDAnalyticsWrapper::ClearSuperProperties() {
    Guarded([] { Client().ClearSuperProperties(); });
}

void TDAnalyticsWrapper::SetSuperProperties(const Properties& superProperties) {
    Guarded([&] { Client().SetSuperProperties(superProperties); });
}

void TDAnalyticsWrapper::UserSet(const Properties& properties) {
    Guarded([&] { Client().UserSet(properties); });
}

void TDAnalyticsWrapper::UnsetSuperProperty(const std::string& property) {
    Guarded([&] { Client().UnsetSuperProperty(property); });
}

void TDAnalyticsWrapper::CalibrateTime(int64_t timestamp) {
    Guarded([&] { Client().CalibrateTime(timestamp); });
}

// Called directly, because Guarded has no result to hand back and no fallback id is defined here.
std::string TDAnalyticsWrapper::GetDistinctId() { return Client().GetDistinctId(); }

void TDAnalyticsWrapper::EnableThirdPartySharing(const std::string& /*shareType*/) {}

}  // namespace ThirdParty

namespace {

// Only the address of the reset function is stored, so registering it does not create the
// singleton.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "TDAnalyticsWrapper",
                                       &ThirdParty::TDAnalyticsWrapper::ResetForTests};

}  // namespace
