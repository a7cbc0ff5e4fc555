#include "Host/DeviceSdkWrapper.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>

#include "Host/HostSettings.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/JavaException.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"

namespace Host {

namespace {

using Method = Velkin::Platform::NativeAndroid::JavaMethod;

constexpr std::array<std::string_view, 6> kFeatureNames = {"UPDATE_GAME",      "QUIT",
                                                           "PRODUCT_QUANTITY", "BRINDLE_ACCOUNT",
                                                           "CONTACT_SUPPORT",  "REPORT_DOUYIN_CUSTOM_EVENT"};

// The request methods whose answers come later as replies, by the reply kind they answer with.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kRequests = {{
    {Method::Setup, "Setup"},
    {Method::Login, "Login"},
    {Method::Logout, "Logout"},
    {Method::Purchase, "Purchase"},
    {Method::PreloadAd, "PreloadAd"},
    {Method::ShowAd, "ShowAd"},
    {Method::RegisterKickOut, "KickOut"},
    {Method::Share, "Share"},
    {Method::UpdateGame, "UpdateGame"},
    {Method::GetDownloadUrl, "GetDownloadUrl"},
    {Method::Quit, "Quit"},
    {Method::OpenShortLink, "OpenShortLink"},
    {Method::CheckAnnouncements, "CheckAnnouncements"},
    {Method::OpenAnnouncements, "OpenAnnouncements"},
    {Method::Complain, "Complain"},
    {Method::RedeemGiftCode, "RedeemGiftCode"},
}};

void Reply(std::string_view kind, bool succeed, std::string text) {
    Engine::SendMessage(std::string(Velkin::Platform::NativeAndroid::ANDROID_BRIDGE_OBJ),
                        fmt::format("_{}{}", kind, succeed ? "Succeed" : "Failed"), std::move(text));
}

}  // namespace

DeviceSdkWrapper::DeviceSdkWrapper(const HostSettings& settings)
    : name_(Velkin::Platform::NativeAndroid::kJavaClassName),
      distro_(settings.javaDistro),
      variant_(settings.javaVariant),
      channel_(settings.javaChannel) {
    for (const std::string& feature : settings.javaFeatures) {
        for (size_t code = 0; code < kFeatureNames.size(); ++code) {
            if (kFeatureNames[code] == feature) features_.insert(static_cast<int32_t>(code));
        }
    }
}

Java::InProcessJavaAnswer DeviceSdkWrapper::Invoke(const Java::InProcessJavaObject* instance,
                                                   const std::string& method,
                                                   std::span<const Java::JavaValue> args,
                                                   Java::JavaType result) {
    if (instance != nullptr) {
        throw Java::JavaException(
            fmt::format("java.lang.NoSuchMethodError: no method \"{}\" in {}", method, name_));
    }
    for (const auto& [request, kind] : kRequests) {
        if (method != request) continue;
        if (kind == "Setup") {
            nlohmann::ordered_json answer = {
                {"thinking_data_super_properties", {{"distro", distro_}, {"variant", variant_}}}};
            Reply(kind, true, answer.dump());
        } else if (kind == "Quit") {
            Reply(kind, true, "{}");
        } else {
            nlohmann::ordered_json failure = {
                {"error", "UNKNOWN_ERROR"},
                {"message", fmt::format("{} is not offered on the desktop", kind)}};
            Reply(kind, false, failure.dump());
        }
        return Java::JavaValue();
    }
    if (method == Method::IsFeatureAvailable) {
        const auto* code = args.empty() ? nullptr : std::get_if<int32_t>(&args[0]);
        return Java::JavaValue(code != nullptr && features_.contains(*code));
    }
    if (method == Method::ResetGuest) return Java::JavaValue(false);
    if (result == Java::JavaType::String) {
        if (method == Method::GetDistro) return Java::ToJavaValue(distro_);
        if (method == Method::GetVariant) return Java::ToJavaValue(variant_);
        if (method == Method::GetSubvariant) return Java::ToJavaValue(channel_);
        if (method == Method::GetDeviceId) return Java::ToJavaValue(kDeviceId);
        if (method == Method::GetLoginInfo) return Java::ToJavaValue(std::optional<std::string>());
        if (method == Method::GetAvailableShareTargets) return Java::ToJavaValue("[]");
        if (method == Method::GetLanguagePreference) return Java::ToJavaValue("0");
        if (method == Method::GetParameters) {
            nlohmann::ordered_json parameters = {{"thinking_data_app_id", kAnalyticsAppId},
                                                 {"thinking_data_receiver_url", kAnalyticsReceiver},
                                                 {"sentry_android_dsn", kCrashReportDsn},
                                                 {"sentry_unity_enabled", "true"}};
            return Java::ToJavaValue(parameters.dump());
        }
        return Java::ToJavaValue("");
    }
    // The wrapper's other methods (reports, account pages, keep-rendering) have nothing to show.
    if (result == Java::JavaType::Void) return Java::JavaValue();
    throw Java::JavaException(fmt::format("java.lang.NoSuchMethodError: no static method \"{}{}\" in {}",
                                          method, Java::JavaSignature(args, result), name_));
}

Java::InProcessJavaAnswer DeviceSdkWrapper::ReadStaticField(const std::string& field, Java::JavaType) const {
    throw Java::JavaException(
        fmt::format("java.lang.NoSuchFieldError: no static field \"{}\" in {}", field, name_));
}

}  // namespace Host
