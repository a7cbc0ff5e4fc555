#pragma once

// The bridge to the SDK's Java wrapper class "com.brindle.sdk.VelkinSDKAndroidWrapper": the only
// caller of its static methods, and, as the component on the persistent object
// "VelkinSDKAndroidBridge", the receiver of its replies `_<Kind>Succeed` / `_<Kind>Failed`.
//
// Requests: records go out as their JSON, enumerations as Java ints, text maps as one compact
// JSON object (an absent map as "null"). A late-answered request stores its callback in the
// kind's one slot and returns; the reply arrives later as a message and goes to whatever the
// slot holds then, so a newer request of a kind takes over the older one's reply. A slot is
// never emptied by a reply (kick-out events all reach the callback registered last); an empty
// callback empties it.
//
// If anything raises between storing a callback and the Java call's return (the JSON write, the
// Java call), the slot gets its previous callback back before the exception goes on, so one
// request never sees both an exception and a later reply.
//
// Replies: each message gives the slot's callback exactly one Result<T>; a text that cannot be
// read becomes a failure with the code "UNKNOWN_ERROR" and never raises out of the handler. The
// callback is copied before it runs, so a callback that makes a new request of its own kind
// replaces the slot without destroying itself. A successful login also hands the account id to
// the analytics client (login) and to the crash-report scope (user id), in that order, before
// the callback; every logout success logs the analytics client out first.
//
//   Velkin::Platform::NativeAndroid::Login([](const Velkin::Result<Velkin::LoginResult>& r) { ... });
//   ... next frame: the Java side's "_LoginSucceed" reaches the callback ...
//
// Failures on the request side reach the caller: Java::JavaException for a failed Java call (or
// a Java class that cannot be opened; the next use tries again), SerializationException for a
// record that cannot be written, Core::JsonReaderException for a query answer that cannot be read.
//
// Threading: main thread only. Process-wide state (the class handle and the sixteen slots):
// one accessor, restored by `ResetForTests()`, which also gives the class handle back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/MonoBehaviour.h"
#include "Velkin/Runtime/Model/Options/CheckAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/ComplainOptions.h"
#include "Velkin/Runtime/Model/Options/Feature.h"
#include "Velkin/Runtime/Model/Options/GameUrl.h"
#include "Velkin/Runtime/Model/Options/LanguagePreference.h"
#include "Velkin/Runtime/Model/Options/OpenAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/PreloadAdOptions.h"
#include "Velkin/Runtime/Model/Options/PromoPseudoPurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/PurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/RedeemGiftCodeOptions.h"
#include "Velkin/Runtime/Model/Options/RoleInfo.h"
#include "Velkin/Runtime/Model/Options/SetupOptions.h"
#include "Velkin/Runtime/Model/Options/ShareOptions.h"
#include "Velkin/Runtime/Model/Options/ShareTarget.h"
#include "Velkin/Runtime/Model/Options/ShowAdOptions.h"
#include "Velkin/Runtime/Model/Options/UpdateGameOptions.h"
#include "Velkin/Runtime/Model/Results/CheckAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/ComplainResult.h"
#include "Velkin/Runtime/Model/Results/DownloadUrlResult.h"
#include "Velkin/Runtime/Model/Results/KickOutResult.h"
#include "Velkin/Runtime/Model/Results/LoginInfo.h"
#include "Velkin/Runtime/Model/Results/LoginResult.h"
#include "Velkin/Runtime/Model/Results/LogoutResult.h"
#include "Velkin/Runtime/Model/Results/OpenAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/OpenShortLinkResult.h"
#include "Velkin/Runtime/Model/Results/PreloadAdResult.h"
#include "Velkin/Runtime/Model/Results/PurchaseResult.h"
#include "Velkin/Runtime/Model/Results/QuitResult.h"
#include "Velkin/Runtime/Model/Results/RedeemGiftCodeResult.h"
#include "Velkin/Runtime/Model/Results/Result.h"
#include "Velkin/Runtime/Model/Results/SetupResult.h"
#include "Velkin/Runtime/Model/Results/ShareResult.h"
#include "Velkin/Runtime/Model/Results/ShowAdResult.h"
#include "Velkin/Runtime/Model/Results/UpdateGameResult.h"
#include "Velkin/Runtime/Model/TextMap.h"
#include "Velkin/Runtime/Native/ParameterMap.h"

namespace Java {
class AndroidJavaClass;
}

namespace Velkin::Platform {

class NativeAndroid final : public Engine::MonoBehaviour {
public:
    static constexpr std::string_view ANDROID_BRIDGE_OBJ = "VelkinSDKAndroidBridge";
    static constexpr std::string_view kJavaClassName = "com.brindle.sdk.VelkinSDKAndroidWrapper";
    // The wrapper's static methods, by their Java names.
    struct JavaMethod {
        static constexpr char Setup[] = "Setup";
        static constexpr char Login[] = "Login";
        static constexpr char GetLoginInfo[] = "GetLoginInfo";
        static constexpr char Logout[] = "Logout";
        static constexpr char Purchase[] = "Purchase";
        static constexpr char PreloadAd[] = "PreloadAd";
        static constexpr char ShowAd[] = "ShowAd";
        static constexpr char Share[] = "Share";
        static constexpr char ReportCreateRole[] = "ReportCreateRole";
        static constexpr char ReportEnterGame[] = "ReportEnterGame";
        static constexpr char RegisterKickOut[] = "RegisterKickOut";
        static constexpr char IsFeatureAvailable[] = "IsFeatureAvailable";
        static constexpr char UpdateGame[] = "UpdateGame";
        static constexpr char GetAvailableShareTargets[] = "GetAvailableShareTargets";
        static constexpr char GetVariant[] = "GetVariant";
        static constexpr char GetSubvariant[] = "GetSubvariant";
        static constexpr char GetDownloadUrl[] = "GetDownloadUrl";
        static constexpr char Quit[] = "Quit";
        static constexpr char KeepRenderingOnPause[] = "KeepRenderingOnPause";
        static constexpr char GetDistro[] = "GetDistro";
        static constexpr char GetVersion[] = "GetVersion";
        static constexpr char GetDeviceId[] = "GetDeviceId";
        static constexpr char OpenAppSettings[] = "OpenAppSettings";
        static constexpr char GetUserId[] = "GetUserId";
        static constexpr char ManageAccount[] = "ManageAccount";
        static constexpr char ChangePassword[] = "ChangePassword";
        static constexpr char DeleteAccount[] = "DeleteAccount";
        static constexpr char ContactSupport[] = "ContactSupport";
        static constexpr char OpenGameUrl[] = "OpenGameUrl";
        static constexpr char OpenShortLink[] = "OpenShortLink";
        static constexpr char CheckAnnouncements[] = "CheckAnnouncements";
        static constexpr char OpenAnnouncements[] = "OpenAnnouncements";
        static constexpr char Complain[] = "Complain";
        static constexpr char PromoPseudoPurchase[] = "PromoPseudoPurchase";
        static constexpr char GetLanguagePreference[] = "GetLanguagePreference";
        static constexpr char SetLanguagePreference[] = "SetLanguagePreference";
        static constexpr char GetLanguageCode[] = "GetLanguageCode";
        static constexpr char ResetGuest[] = "ResetGuest";
        static constexpr char RedeemGiftCode[] = "RedeemGiftCode";
        static constexpr char ReportDouyinCustomEvent[] = "ReportDouyinCustomEvent";
        static constexpr char GetParameters[] = "GetParameters";
    };

    NativeAndroid() = default;

    // Opens the Java class on first use (the bridge's static initialiser). Raises
    // Java::JavaException when the class cannot be opened; the next call tries again.
    static void EnsureStaticState();
    // Empties the slots and gives the class handle back (tests, and a host that restarts).
    static void ResetForTests();

    static void Setup(const SetupOptions& opts, ResultCallback<SetupResult> callback);
    static void Login(ResultCallback<LoginResult> callback);
    // Absent when the Java side has no login or its text cannot be read.
    static std::optional<LoginInfo> GetLoginInfo();
    static void Logout(ResultCallback<LogoutResult> callback);
    static void Purchase(const PurchaseOptions& opts, ResultCallback<PurchaseResult> callback);
    static void PreloadAd(const PreloadAdOptions& opts, ResultCallback<PreloadAdResult> callback);
    static void ShowAd(const ShowAdOptions& opts, ResultCallback<ShowAdResult> callback);
    static void Share(const ShareOptions& opts, ResultCallback<ShareResult> callback);
    static void ReportCreateRole(const RoleInfo& roleInfo);
    static void ReportEnterGame(const RoleInfo& roleInfo);
    static void OnKickOut(ResultCallback<KickOutResult> callback);
    static bool IsFeatureAvailable(Feature feature);
    static void UpdateGame(const UpdateGameOptions& opts, ResultCallback<UpdateGameResult> callback);
    // The JSON array of the answer; absent for "null".
    static std::optional<std::vector<ShareTarget>> GetAvailableShareTargets();
    static std::optional<std::string> GetVariant();
    static std::optional<std::string> GetSubvariant();
    static void GetDownloadUrl(ResultCallback<DownloadUrlResult> callback);
    static void Quit(ResultCallback<QuitResult> callback);
    static void KeepRenderingOnPause();
    static std::optional<std::string> GetDistro();
    static std::optional<std::string> GetVersion();
    static std::optional<std::string> GetDeviceId();
    static void OpenAppSettings();
    static std::optional<std::string> GetUserId();
    static void ManageAccount();
    static void ChangePassword();
    static void DeleteAccount();
    static void ContactSupport();
    static void OpenGameUrl(GameUrl url);
    static void OpenShortLink(const std::optional<std::string>& shortLink,
                              const std::optional<TextMap>& gameData,
                              ResultCallback<OpenShortLinkResult> callback);
    static void CheckAnnouncements(const CheckAnnouncementsOptions& opts,
                                   ResultCallback<CheckAnnouncementsResult> callback);
    static void OpenAnnouncements(const OpenAnnouncementsOptions& opts,
                                  ResultCallback<OpenAnnouncementsResult> callback);
    static void Complain(const ComplainOptions& opts, ResultCallback<ComplainResult> callback);
    static void PromoPseudoPurchase(const PromoPseudoPurchaseOptions& opts);
    static LanguagePreference GetLanguagePreference();
    static void SetLanguagePreference(LanguagePreference languagePreference);
    static std::optional<std::string> GetLanguageCode();
    static bool ResetGuest();
    static void RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                               ResultCallback<RedeemGiftCodeResult> callback);
    static void ReportDouyinCustomEvent(const std::optional<std::string>& eventName,
                                        const std::optional<TextMap>& eventParams);
    // The Java side's parameter object: numbers and booleans as their JSON text, null as an
    // absent text; absent for "null" or no JSON value. Raises Core::JsonReaderException for an
    // absent answer, text that is not JSON (a number out of range and nesting deeper than the
    // reader's cap included), or anything but an object of scalar values.
    static std::optional<ParameterMap> GetParameters();

    // The after-scene-load start-up hook: creates the persistent "VelkinSDKAndroidBridge" object
    // with this component unless an active object of that name exists.
    static void GameOnLoad();

    // The compact JSON object of a text map; "null" for an absent one. Raises
    // SerializationException for text that is not valid UTF-8.
    static std::string TextMapJson(const std::optional<TextMap>& map);

    const Engine::MessageTable* GetMessageTable() const override;

private:
    struct State;
    static State& state();
    // The open Java class (opened first if need be).
    static const Java::AndroidJavaClass& Bridge();
    static std::vector<ShareTarget> ShareTargetsOf(const Core::Json& value);
    static ParameterMap ParametersOf(const Core::Json& value);

    template <class T, auto Slot>
    void HandleSucceed(const std::string& text);
    template <class T, auto Slot>
    void HandleFailed(const std::string& text);
    void HandleLoginSucceed(const std::string& text);
    void HandleLogoutSucceed(const std::string& text);
};

}  // namespace Velkin::Platform
