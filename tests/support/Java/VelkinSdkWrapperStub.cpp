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

namespace {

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

std::vector<Declaration> Declarations() {
    constexpr JavaType S = JavaType::String;
    constexpr JavaType I = JavaType::Int;
    constexpr JavaType Z = JavaType::Boolean;
    constexpr JavaType V = JavaType::Void;
    return {
        {"Setup", V, {S}},
        {"Login", V, {}},
        {"GetLoginInfo", S, {}},
        {"Logout", V, {}},
        {"Purchase", V, {S}},
        {"PreloadAd", V, {S}},
        {"ShowAd", V, {S}},
        {"Share", V, {S, S}},
        {"ReportCreateRole", V, {S}},
        {"ReportEnterGame", V, {S}},
        {"RegisterKickOut", V, {}},
        {"IsFeatureAvailable", Z, {I}},
        {"UpdateGame", V, {S}},
        {"GetAvailableShareTargets", S, {}},
        {"GetVariant", S, {}},
        {"GetSubvariant", S, {}},
        {"GetDownloadUrl", V, {}},
        {"Quit", V, {}},
        {"KeepRenderingOnPause", V, {}},
        {"GetDistro", S, {}},
        {"GetVersion", S, {}},
        {"GetDeviceId", S, {}},
        {"OpenAppSettings", V, {}},
        {"GetUserId", S, {}},
        {"ManageAccount", V, {}},
        {"ChangePassword", V, {}},
        {"DeleteAccount", V, {}},
        {"ContactSupport", V, {}},
        {"OpenGameUrl", V, {I}},
        {"OpenShortLink", V, {S, S}},
        {"CheckAnnouncements", V, {S}},
        {"OpenAnnouncements", V, {S}},
        {"Complain", V, {S}},
        {"PromoPseudoPurchase", V, {S}},
        {"GetLanguagePreference", S, {}},
        {"SetLanguagePreference", V, {I}},
        {"GetLanguageCode", S, {}},
        {"ResetGuest", Z, {}},
        {"RedeemGiftCode", V, {S}},
        {"ReportDouyinCustomEvent", V, {S, S}},
        {"GetParameters", S, {}},
    };
}

}  // namespace

struct VelkinSdkWrapperStub::Features {
    std::mutex mutex;
    std::map<int32_t, bool> available;
};

VelkinSdkWrapperStub::VelkinSdkWrapperStub(InProcessJavaBackend& backend)
    : backend_(backend),
      class_(ScriptedJavaClass::Create(std::string(kClassName))),
      features_(std::make_shared<Features>()) {
    for (const Declaration& declaration : Declarations()) {
        ScriptedJavaMethod& method = class_->DefineStaticMethod(std::string(declaration.name),
                                                                declaration.result, declaration.parameters);
        if (declaration.result == JavaType::String) method.Returns("");
    }
    class_->StaticMethod("GetLoginInfo").Returns(std::optional<std::string>());
    class_->StaticMethod("GetParameters").Returns("{}");
    class_->StaticMethod("GetAvailableShareTargets").Returns("[]");
    class_->StaticMethod("GetLanguagePreference").Returns("0");
    // The handler holds the feature table, not the stub, so a class that outlives the stub
    // (through a live handle) never reaches a destroyed object.
    class_->StaticMethod("IsFeatureAvailable")
        .HandledBy([features = features_](const JavaCall& call) -> ScriptedResult {
            std::lock_guard lock(features->mutex);
            auto found = features->available.find(std::get<int32_t>(call.args.at(0)));
            return found != features->available.end() && found->second;
        });
    backend_.RegisterClass(class_);
}

VelkinSdkWrapperStub::~VelkinSdkWrapperStub() { backend_.UnregisterClass(class_); }

void VelkinSdkWrapperStub::SetParameters(const std::vector<std::pair<std::string, std::string>>& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) object[key] = value;
    SetParametersText(object.dump());
}

void VelkinSdkWrapperStub::SetParametersText(std::optional<std::string> text) {
    SetText("GetParameters", std::move(text));
}

void VelkinSdkWrapperStub::SetVariant(std::optional<std::string> variant) {
    SetText("GetVariant", std::move(variant));
}

void VelkinSdkWrapperStub::SetSubvariant(std::optional<std::string> subvariant) {
    SetText("GetSubvariant", std::move(subvariant));
}

void VelkinSdkWrapperStub::SetDeviceId(std::optional<std::string> deviceId) {
    SetText("GetDeviceId", std::move(deviceId));
}

void VelkinSdkWrapperStub::SetDistro(std::optional<std::string> distro) {
    SetText("GetDistro", std::move(distro));
}

void VelkinSdkWrapperStub::SetText(std::string_view method, std::optional<std::string> text) {
    ScriptedJavaMethod& query = class_->StaticMethod(method);
    if (query.ResultType() != JavaType::String) {
        throw std::invalid_argument(fmt::format("{} does not answer a String", method));
    }
    query.Returns(std::move(text));
}

void VelkinSdkWrapperStub::SetFeatureAvailable(int32_t feature, bool available) {
    std::lock_guard lock(features_->mutex);
    features_->available[feature] = available;
}

std::string VelkinSdkWrapperStub::RequestMethodOf(std::string_view kind) {
    CheckedKind(kind);
    return kind == "KickOut" ? "RegisterKickOut" : std::string(kind);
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
    nlohmann::ordered_json failure = {{"error", std::move(code)}};
    if (message) failure["message"] = std::move(*message);
    if (detailMessage) failure["detailMessage"] = std::move(*detailMessage);
    PostFailed(kind, failure.dump());
}

void VelkinSdkWrapperStub::ReplyOnCall(std::string_view kind, bool succeed, std::string text) {
    std::string reply = fmt::format("_{}{}", CheckedKind(kind), succeed ? "Succeed" : "Failed");
    Method(RequestMethodOf(kind))
        .ClearPostsOnCall()
        .PostsOnCall(std::string(kBridgeObject), std::move(reply), std::move(text));
}

}  // namespace Java
