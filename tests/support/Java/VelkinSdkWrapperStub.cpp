/*
 * Sets up a scripted Java class for the SDK wrapper, registers it with the backend and offers
 * short ways to script it. The constructor declares the methods from one table and then gives some
 * of them special answers; the text setters later replace a method's standing answer. Replies
 * travel separately, as engine messages to kBridgeObject, sent at once by the Post methods or
 * attached to a request method by ReplyOnCall. Reply kinds pass through CheckedKind before they
 * become part of a message name.
 */
#include "tests/support/Java/VelkinSdkWrapperStub.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Platform/Engine/MessageQueue.h"

namespace Java {

// The wrapper's Java method names, as the Android bridge calls them.
using WrapperMethod = Velkin::Platform::NativeAndroid::JavaMethod;

namespace {

// Apart from KickOut, each kind doubles as the name of its request method. A new entry therefore
// needs a method of that name in Declarations(), or ReplyOnCall raises std::out_of_range from its
// lookup.
constexpr std::array<std::string_view, 16> kReplyKinds = {
    "Setup",
    "Login",
    "Logout",
    "Purchase",
    "PreloadAd",
    "ShowAd",
    "KickOut",
    "Share",
    "UpdateGame",
    "GetDownloadUrl",
    "Quit",
    "OpenShortLink",
    "CheckAnnouncements",
    "OpenAnnouncements",
    "Complain",
    "RedeemGiftCode",
};

// Hands the kind back so that the check can sit inside a format call and throw before anything is
// sent. The match is exact: "login" is refused.
std::string_view CheckedKind(std::string_view kind) {
    if (std::find(kReplyKinds.begin(), kReplyKinds.end(), kind) == kReplyKinds.end()) {
        throw std::invalid_argument(fmt::format("{} is not a reply kind of the SDK wrapper", kind));
    }
    return kind;
}

struct Declaration {
    std::string_view name;
    JavaType result;
    std::vector<JavaType> parameters;
};

// The argument lists are binding, since the class answers a call with other argument kinds with
// NoSuchMethodError: Share takes exactly two Strings, OpenGameUrl one int. An empty list means no
// arguments, unlike nullopt, which would accept any.
std::vector<Declaration> Declarations() {
    constexpr JavaType S = JavaType::String;
    constexpr JavaType I = JavaType::Int;
    constexpr JavaType Z = JavaType::Boolean;
    constexpr JavaType V = JavaType::Void;
    return {
        {WrapperMethod::Setup, V, {S}},
        {WrapperMethod::Login, V, {}},
        {WrapperMethod::GetLoginInfo, S, {}},
        {WrapperMethod::Logout, V, {}},
        {WrapperMethod::Purchase, V, {S}},
        {WrapperMethod::PreloadAd, V, {S}},
        {WrapperMethod::ShowAd, V, {S}},
        {WrapperMethod::Share, V, {S, S}},
        {WrapperMethod::ReportCreateRole, V, {S}},
        {WrapperMethod::ReportEnterGame, V, {S}},
        {WrapperMethod::RegisterKickOut, V, {}},
        {WrapperMethod::IsFeatureAvailable, Z, {I}},
        {WrapperMethod::UpdateGame, V, {S}},
        {WrapperMethod::GetAvailableShareTargets, S, {}},
        {WrapperMethod::GetVariant, S, {}},
        {WrapperMethod::GetSubvariant, S, {}},
        {WrapperMethod::GetDownloadUrl, V, {}},
        {WrapperMethod::Quit, V, {}},
        {WrapperMethod::KeepRenderingOnPause, V, {}},
        {WrapperMethod::GetDistro, S, {}},
        {WrapperMethod::GetVersion, S, {}},
        {WrapperMethod::GetDeviceId, S, {}},
        {WrapperMethod::OpenAppSettings, V, {}},
        {WrapperMethod::GetUserId, S, {}},
        {WrapperMethod::ManageAccount, V, {}},
        {WrapperMethod::ChangePassword, V, {}},
        {WrapperMethod::DeleteAccount, V, {}},
        {WrapperMethod::ContactSupport, V, {}},
        {WrapperMethod::OpenGameUrl, V, {I}},
        {WrapperMethod::OpenShortLink, V, {S, S}},
        {WrapperMethod::CheckAnnouncements, V, {S}},
        {WrapperMethod::OpenAnnouncements, V, {S}},
        {WrapperMethod::Complain, V, {S}},
        {WrapperMethod::PromoPseudoPurchase, V, {S}},
        {WrapperMethod::GetLanguagePreference, S, {}},
        {WrapperMethod::SetLanguagePreference, V, {I}},
        {WrapperMethod::GetLanguageCode, S, {}},
        {WrapperMethod::ResetGuest, Z, {}},
        {WrapperMethod::RedeemGiftCode, V, {S}},
        {WrapperMethod::ReportDouyinCustomEvent, V, {S, S}},
        {WrapperMethod::GetParameters, S, {}},
    };
}

}  // namespace

// Needs a mutex of its own because ScriptedJavaMethod runs handlers without holding its lock,
// while SetFeatureAvailable may change the map from another thread.
struct VelkinSdkWrapperStub::Features {
    std::mutex mutex;
    std::map<int32_t, bool> available;
};

VelkinSdkWrapperStub::VelkinSdkWrapperStub(InProcessJavaBackend& backend)
    : backend_(backend),
      class_(ScriptedJavaClass::Create(std::string(kClassName))),
      features_(std::make_shared<Features>()) {
    // This loop has to come first: StaticMethod raises for an undeclared name, and the Returns("")
    // given here would overwrite the special answers set below.
    for (const Declaration& declaration : Declarations()) {
        ScriptedJavaMethod& method = class_->DefineStaticMethod(std::string(declaration.name),
                                                                declaration.result, declaration.parameters);
        if (declaration.result == JavaType::String) method.Returns("");
    }
    class_->StaticMethod(WrapperMethod::GetLoginInfo).Returns(std::optional<std::string>());
    class_->StaticMethod(WrapperMethod::GetParameters).Returns("{}");
    class_->StaticMethod(WrapperMethod::GetAvailableShareTargets).Returns("[]");
    class_->StaticMethod(WrapperMethod::GetLanguagePreference).Returns("0");
    // The handler holds the feature table, not the stub, so a class that outlives the stub
    // (through a live handle) never reaches a destroyed object.
    class_->StaticMethod(WrapperMethod::IsFeatureAvailable)
        .HandledBy([features = features_](const JavaCall& call) -> ScriptedResult {
            // Reading argument 0 as int32_t relies on the {I} declaration, which turns other calls
            // away before the handler runs. A feature that was never set counts as unavailable:
            // after SetFeatureAvailable(3, true), 3 answers true and 4 false.
            std::lock_guard lock(features->mutex);
            auto found = features->available.find(std::get<int32_t>(call.args.at(0)));
            return found != features->available.end() && found->second;
        });
    backend_.RegisterClass(class_);
}

VelkinSdkWrapperStub::~VelkinSdkWrapperStub() { backend_.UnregisterClass(class_); }

void VelkinSdkWrapperStub::SetParameters(const std::vector<std::pair<std::string, std::string>>& parameters) {
    // Starting from an explicit object makes an empty list give "{}" rather than "null". A
    // repeated key keeps its first place and takes the last value: a=1, b=2, a=3 gives
    // {"a":"3","b":"2"}.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) object[key] = value;
    SetParametersText(object.dump());
}

void VelkinSdkWrapperStub::SetParametersText(std::optional<std::string> text) {
    SetText(WrapperMethod::GetParameters, std::move(text));
}

void VelkinSdkWrapperStub::SetVariant(std::optional<std::string> variant) {
    SetText(WrapperMethod::GetVariant, std::move(variant));
}

void VelkinSdkWrapperStub::SetSubvariant(std::optional<std::string> subvariant) {
    SetText(WrapperMethod::GetSubvariant, std::move(subvariant));
}

void VelkinSdkWrapperStub::SetDeviceId(std::optional<std::string> deviceId) {
    SetText(WrapperMethod::GetDeviceId, std::move(deviceId));
}

void VelkinSdkWrapperStub::SetDistro(std::optional<std::string> distro) {
    SetText(WrapperMethod::GetDistro, std::move(distro));
}

void VelkinSdkWrapperStub::SetText(std::string_view method, std::optional<std::string> text) {
    ScriptedJavaMethod& query = class_->StaticMethod(method);
    if (query.ResultType() != JavaType::String) {
        throw std::invalid_argument(fmt::format("{} does not answer a String", method));
    }
    // Replaces only the standing behaviour, including a handler or a scripted exception; outcomes
    // still in the method's queue are answered first. An empty optional becomes a null String.
    query.Returns(std::move(text));
}

void VelkinSdkWrapperStub::SetFeatureAvailable(int32_t feature, bool available) {
    std::lock_guard lock(features_->mutex);
    features_->available[feature] = available;
}

std::string VelkinSdkWrapperStub::RequestMethodOf(std::string_view kind) {
    CheckedKind(kind);
    return kind == "KickOut" ? WrapperMethod::RegisterKickOut : std::string(kind);
}

void VelkinSdkWrapperStub::PostSucceed(std::string_view kind, std::string text) const {
    Engine::SendMessage(std::string(kBridgeObject), fmt::format("_{}Succeed", CheckedKind(kind)),
                        std::move(text));
}

void VelkinSdkWrapperStub::PostFailed(std::string_view kind, std::string text) const {
    Engine::SendMessage(std::string(kBridgeObject), fmt::format("_{}Failed", CheckedKind(kind)),
                        std::move(text));
}

void VelkinSdkWrapperStub::PostFailure(std::string_view kind, std::string code,
                                       std::optional<std::string> message,
                                       std::optional<std::string> detailMessage) const {
    // The optional fields are left out, not written as null: code "E1" with message "no" and no
    // detail gives {"error":"E1","message":"no"}.
    nlohmann::ordered_json failure = {{"error", std::move(code)}};
    if (message) failure["message"] = std::move(*message);
    if (detailMessage) failure["detailMessage"] = std::move(*detailMessage);
    PostFailed(kind, failure.dump());
}

void VelkinSdkWrapperStub::ReplyOnCall(std::string_view kind, bool succeed, std::string text) {
    // Built before the script is touched, so an unknown kind throws and leaves the earlier reply
    // in place. The message is named after the kind, not the method: a successful KickOut reply
    // hangs on RegisterKickOut but is sent as _KickOutSucceed.
    std::string reply = fmt::format("_{}{}", CheckedKind(kind), succeed ? "Succeed" : "Failed");
    // Without the clearing step replies would pile up and one call would send them all. It also
    // drops messages added directly through Method(), but leaves the method's result and queue
    // alone, so a call scripted to throw still sends no reply.
    Method(RequestMethodOf(kind))
        .ClearPostsOnCall()
        .PostsOnCall(std::string(kBridgeObject), std::move(reply), std::move(text));
}

}  // namespace Java
