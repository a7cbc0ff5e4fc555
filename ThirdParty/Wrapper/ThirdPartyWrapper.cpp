/*
 * Keeps one wrapper component on a persistent scene object and connects the Java utility
 * interface, the engine and the publisher SDK through it. Instance finds the component through a
 * weak slot or has CreateNew build it, fill the slot and run InitSDK. Java replies come back by
 * name through the message table: one starts the launch funnel, the other fills the notch fields
 * and the API level. UpdateGame and GetDownloadUrl put the caller's callbacks into a shared reply
 * record, so that a repeated reply or a failed send cannot answer twice.
 */
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/ResetRegistration.h"
#include "ThirdParty/Wrapper/ConstDefs.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "Velkin/Runtime/VelkinSDK.h"

namespace ThirdParty {

using Extensions::ConstDefs;
using Extensions::LogUtils;
using Extensions::Utils;

namespace {

// The callbacks of one UpdateGame call. The SDK's slot keeps its callback after a reply, so a
// second reply of the same request would reach it again; `answered` lets the first one through.
struct UpdateGameReply {
    std::function<void()> success;
    std::function<void()> fail;
    bool answered = false;

    void Answer(bool succeeded) {
        if (answered) return;
        // Set before the callback runs, so a further reply arriving from inside the callback is
        // already refused.
        answered = true;
        // A copy: the callback may start a new request that replaces this reply's owner.
        const std::function<void()> callback = succeeded ? success : fail;
        // Calling an empty std::function would throw std::bad_function_call. The request counts as
        // answered even when there is nothing to call.
        if (callback) callback();
    }
};

// The callback of one GetDownloadUrl call, answered at most once for the same reason.
struct DownloadUrlReply {
    std::function<void(const std::optional<std::string>&)> action;
    bool answered = false;

    void Answer(const std::optional<std::string>& url) {
        if (answered) return;
        answered = true;
        // Copied for the same reason as in UpdateGameReply: the callback may start a request that
        // frees this record.
        const auto callback = action;
        if (callback) callback(url);
    }
};

void OnQuitReply(const Velkin::Result<Velkin::QuitResult>& result) {
    // A failed exit flow keeps the app running; the channel has told the player already.
    if (result.IsSuccess()) ThirdPartyWrapper::ApplicationQuit();
}

// The one SDK callback of every quit request, made on first use.
const Velkin::ResultCallback<Velkin::QuitResult>& QuitCallback() {
    // Static, so each quit request passes the same callback object; it captures nothing and needs
    // no record per request.
    static const Velkin::ResultCallback<Velkin::QuitResult> callback = &OnQuitReply;
    return callback;
}

}  // namespace

ThirdPartyWrapper::ThirdPartyWrapper() = default;

// The slot does not own the wrapper, the scene does. Once the object is destroyed the slot yields
// null, which is how Instance notices that it needs a new one.
Engine::WeakRef<ThirdPartyWrapper>& ThirdPartyWrapper::InstanceSlot() {
    static Engine::WeakRef<ThirdPartyWrapper> instance;
    return instance;
}

ThirdPartyWrapper* ThirdPartyWrapper::Instance() {
    if (ThirdPartyWrapper* live = InstanceSlot().get()) return live;
    return CreateNew();
}

ThirdPartyWrapper* ThirdPartyWrapper::CreateNew() {
    if (ThirdPartyWrapper* earlier = InstanceSlot().get()) Engine::Object::Destroy(earlier->gameObject());
    Engine::GameObject* object = Engine::GameObject::Create(std::string(kObjectName));
    Engine::GameObject::DontDestroyOnLoad(object);
    ThirdPartyWrapper* wrapper = object->AddComponent<ThirdPartyWrapper>();
    // Filled before InitSDK, so that code asking for Instance during the start-up call finds this
    // wrapper and does not create a second one.
    InstanceSlot() = wrapper;
    wrapper->InitSDK();
    return wrapper;
}

void ThirdPartyWrapper::CleanUp() {
    if (ThirdPartyWrapper* live = InstanceSlot().get()) Engine::Object::Destroy(live->gameObject());
    // Emptied here as well, so the next Instance call creates a new wrapper without relying on
    // when the engine carries out the destruction.
    InstanceSlot().reset();
}

// Forgets the wrapper without destroying its object, unlike CleanUp.
void ThirdPartyWrapper::ResetForTests() { InstanceSlot().reset(); }

void ThirdPartyWrapper::InitSDK() {
    try {
        // A Java failure is logged inside CallJava and does not reach the catch below, so the
        // certificate callback is still installed when InitUtils fails.
        CallJava(kInitUtilsMethod);
        Engine::ServerCertificatePolicy::SetValidationCallback(&ThirdPartyWrapper::AcceptsCertificate);
    } catch (const std::exception& error) {
        LogUtils::LogException(Engine::LogText::Escape(error.what()));
    }
}

// Takes the typed path with a void result, so logging and catching are the same for calls with and
// without a result.
void ThirdPartyWrapper::CallJava(std::string_view methodName, std::span<const Java::JavaValue> parms) {
    CallJavaWithReturn<void>(methodName, parms);
}

void ThirdPartyWrapper::LogCallJavaFailure(std::string_view message) {
    LogUtils::LogException("CallJava " + Engine::LogText::Escape(message));
}

void ThirdPartyWrapper::ApplicationQuit() { Engine::Application::Quit(); }

void ThirdPartyWrapper::OpenURL(const std::string& url) { Engine::Application::OpenURL(url); }

const Engine::MessageTable* ThirdPartyWrapper::GetMessageTable() const {
    // Built once and shared by all wrappers. The names must match the strings the Java side sends,
    // or its replies find no handler.
    static const auto table = Engine::MessageTable::Of<ThirdPartyWrapper>({
        {kInitSDKResultReply, &ThirdPartyWrapper::InitSDKResult},
        {kInitNotchFitModeResultReply, &ThirdPartyWrapper::InitNotchFitModeResult},
    });
    return &table;
}

void ThirdPartyWrapper::InitSDKResult(const std::string& strParam) {
    const std::vector<std::string> fields = Utils::UnPackageParam(strParam);
    // Any other code simply ends here; InitSDKFail is not called from this reply.
    if (Utils::GetInt(fields, 0) == ConstDefs::OPT_RESULT_SUCCESS) InitSDKSuccess();
}

void ThirdPartyWrapper::InitSDKSuccess() { TDAnalyticsWrapper::Instance().Init(); }

void ThirdPartyWrapper::InitSDKFail() {}

void ThirdPartyWrapper::InitNotchFitModeResult(const std::string& strParam) {
    const std::vector<std::string> fields = Utils::UnPackageParam(strParam);
    bNotchFit = Utils::GetBool(fields, 0);
    nNotchFitWidth = Utils::GetInt(fields, 1);
    nNotchFitHeight = Utils::GetInt(fields, 2);
    // The notch values are stored before this read, so a Java error costs only the API level.
    try {
        Java::AndroidJavaClass version{std::string(kBuildVersionClass)};
        // The assignment happens only after a successful read; a throw leaves the previous level,
        // which is -1 at first.
        nSdkInt = version.GetStatic<int32_t>(kSdkIntField);
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
    }
}

std::optional<std::string> ThirdPartyWrapper::GetChannelName() const { return Velkin::VelkinSDK::GetDistro(); }

std::optional<std::string> ThirdPartyWrapper::GetChannelID() const { return Velkin::VelkinSDK::GetDistro(); }

std::optional<std::string> ThirdPartyWrapper::GetVariant() const { return Velkin::VelkinSDK::GetVariant(); }

bool ThirdPartyWrapper::IsUpdateGameAvailable() const {
    return Velkin::VelkinSDK::IsFeatureAvailable(Velkin::Feature::UPDATE_GAME);
}

bool ThirdPartyWrapper::IsChannelHasExitDialog() const {
    return Velkin::VelkinSDK::IsFeatureAvailable(Velkin::Feature::QUIT);
}

void ThirdPartyWrapper::UpdateGame(std::function<void()> success, std::function<void()> fail) const {
    // The SDK's callback and the catch below share this record, and with it one `answered` flag.
    // The callback's copy keeps the record alive after this function returns.
    auto reply = std::make_shared<UpdateGameReply>(UpdateGameReply{std::move(success), std::move(fail)});
    try {
        Velkin::VelkinSDK::UpdateGame(
            [reply](const Velkin::Result<Velkin::UpdateGameResult>& result) { reply->Answer(result.IsSuccess()); });
    } catch (const std::exception& error) {
        // The SDK gave the slot its earlier callback back, so no reply can reach this request.
        LogUtils::LogException(error);
        // Does nothing if a reply had already come in before the throw, so `success` and `fail`
        // cannot both run.
        reply->Answer(false);
    }
}

void ThirdPartyWrapper::QuitGame() const { Velkin::VelkinSDK::Quit(QuitCallback()); }

void ThirdPartyWrapper::GetDownloadUrl(std::function<void(const std::optional<std::string>&)> action) const {
    auto reply = std::make_shared<DownloadUrlReply>(DownloadUrlReply{std::move(action)});
    try {
        Velkin::VelkinSDK::GetDownloadUrl([reply](const Velkin::Result<Velkin::DownloadUrlResult>& result) {
            // Answer makes the same check, but a repeated failure would still write a second error
            // line without this one.
            if (reply->answered) return;
            if (result.IsSuccess()) {
                const std::optional<Velkin::DownloadUrlResult>& record = result.Data();
                // Success gives the record's URL, or an absent value when there is no record.
                // Failure gives "", so the caller can tell the two apart.
                reply->Answer(record ? record->downloadUrl : std::nullopt);
                return;
            }
            // The error text is copied into `line` before the caller's action runs, so nothing is
            // read from `result` after that action, which may start a new request.
            const Velkin::Error* error = result.Error();
            std::string line = "GetDownloadUrl failed: ";
            // Without an error object or a message, the line ends after the colon.
            if (error != nullptr && error->Message()) line += Engine::LogText::Escape(*error->Message());
            // The caller is answered before the line is logged, so an action that throws keeps the
            // line from being written.
            reply->Answer(std::string());
            LogUtils::LogError(line);
        });
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
        reply->Answer(std::string());
    }
}

// The decision lives in the static AcceptsCertificate, which InitSDK can install as a plain
// function pointer that does not depend on a live wrapper.
bool ThirdPartyWrapper::MyRemoteCertificateValidationCallback(
    const Engine::ServerCertificateCheck& check) const {
    return AcceptsCertificate(check);
}

bool ThirdPartyWrapper::AcceptsCertificate(const Engine::ServerCertificateCheck& check) {
    // Any value other than None refuses the certificate; no host or error kind is exempt.
    return check.policyErrors == Engine::SslPolicyErrors::None;
}

}  // namespace ThirdParty

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "ThirdPartyWrapper",
                                       &ThirdParty::ThirdPartyWrapper::ResetForTests};

}  // namespace
