#pragma once

// Stand-in for the publisher SDK's Java wrapper class, "com.brindle.sdk.VelkinSDKAndroidWrapper",
// on the in-process Java side. It declares every static method the bridge calls, with its
// argument and result kinds, and records each call. Unscripted, void methods only record,
// "IsFeatureAvailable" and "ResetGuest" answer false, and the text queries answer "" except
// "GetLoginInfo" (null: nobody is logged in), "GetParameters" ("{}"), "GetAvailableShareTargets"
// ("[]") and "GetLanguagePreference" ("0"), so that readers of those JSON answers see an empty
// but valid text.
//
// Answers come later as engine messages `_<Kind>Succeed` / `_<Kind>Failed` on the object
// "VelkinSDKAndroidBridge". Post them by hand, from any thread, or let a call post its reply:
//
//   auto backend = Java::InProcessJavaBackend::Install();
//   Java::VelkinSdkWrapperStub sdk(*backend);
//   sdk.SetParameters({{"thinking_data_app_id", "app"}, {"thinking_data_receiver_url", "https://r"}});
//   sdk.SetDeviceId("device-1");
//   sdk.ReplyOnCall("Setup", true, R"({"thinking_data_super_properties":{}})");
//   ... run the start-up ...
//   sdk.PostFailure("Login", "USER_CANCELLED", "cancelled", "by the player");
//   EXPECT_EQ(sdk.CallCount("Setup"), 1u);
//
// Kinds: Setup, Login, Logout, Purchase, PreloadAd, ShowAd, KickOut, Share, UpdateGame,
// GetDownloadUrl, Quit, OpenShortLink, CheckAnnouncements, OpenAnnouncements, Complain,
// RedeemGiftCode. A kind outside this list raises std::invalid_argument.
//
// Lifetime: registers its class on construction and unregisters it on destruction; the backend
// must outlive the stub. Threading: as ScriptedJavaClass; Post* may run on any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Java/InProcessJavaBackend.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/support/Java/ScriptedJavaClass.h"

namespace Java {

class VelkinSdkWrapperStub {
public:
    static constexpr std::string_view kClassName = Velkin::Platform::NativeAndroid::kJavaClassName;
    static constexpr std::string_view kBridgeObject = Velkin::Platform::NativeAndroid::ANDROID_BRIDGE_OBJ;

    explicit VelkinSdkWrapperStub(InProcessJavaBackend& backend);
    ~VelkinSdkWrapperStub();
    VelkinSdkWrapperStub(const VelkinSdkWrapperStub&) = delete;
    VelkinSdkWrapperStub& operator=(const VelkinSdkWrapperStub&) = delete;

    ScriptedJavaClass& Class() const { return *class_; }
    // A static method of the wrapper, for scripting beyond the helpers below.
    ScriptedJavaMethod& Method(std::string_view name) const { return class_->StaticMethod(name); }

    std::vector<JavaCall> Calls() const { return class_->Calls(); }
    std::vector<JavaCall> CallsTo(std::string_view method) const { return class_->CallsTo(method); }
    size_t CallCount(std::string_view method) const { return class_->CallCount(method); }

    // Start-up parameters: "GetParameters" answers the JSON object of these texts (in this order).
    void SetParameters(const std::vector<std::pair<std::string, std::string>>& parameters);
    // "GetParameters" answers this text as it stands ("null", a malformed text, or null).
    void SetParametersText(std::optional<std::string> text);
    void SetVariant(std::optional<std::string> variant);
    void SetSubvariant(std::optional<std::string> subvariant);
    void SetDeviceId(std::optional<std::string> deviceId);
    void SetDistro(std::optional<std::string> distro);
    // Any String query of the wrapper ("GetLoginInfo", "GetUserId", ...).
    void SetText(std::string_view method, std::optional<std::string> text);
    void SetFeatureAvailable(int32_t feature, bool available);

    // The Java method that starts a kind's request: "RegisterKickOut" for KickOut, else the kind.
    static std::string RequestMethodOf(std::string_view kind);

    void PostSucceed(std::string_view kind, std::string text) const;
    void PostFailed(std::string_view kind, std::string text) const;
    // Posts `_<Kind>Failed` with the failure JSON: "error" = code, and "message" and
    // "detailMessage" when present.
    void PostFailure(std::string_view kind, std::string code,
                     std::optional<std::string> message = std::nullopt,
                     std::optional<std::string> detailMessage = std::nullopt) const;
    // From now on every call of the kind's request method posts this reply (replacing an earlier
    // choice for that method).
    void ReplyOnCall(std::string_view kind, bool succeed, std::string text);

private:
    struct Features;

    InProcessJavaBackend& backend_;
    std::shared_ptr<ScriptedJavaClass> class_;
    std::shared_ptr<Features> features_;
};

}  // namespace Java
