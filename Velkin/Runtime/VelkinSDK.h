#pragma once

// The game's way into the publisher's SDK: static operations that go through the dispatcher
// (Platform::Native) to the SDK's Java wrapper. Late-answered operations return at once and
// answer later through their callback with exactly one Result<T> per reply; the bridge keeps
// one pending callback per kind, so a newer request of a kind takes over the older one's reply.
//
//   Velkin::VelkinSDK::Login([](const Velkin::Result<Velkin::LoginResult>& result) {
//       if (!result.IsSuccess()) Engine::Debug::Log(result.Error()->what());
//   });
//   bool canQuit = Velkin::VelkinSDK::IsFeatureAvailable(Velkin::Feature::QUIT);
//
// Nothing here catches: the bridge's errors (Java::JavaException, SerializationException,
// Core::JsonReaderException) and the settings errors of GetGameId reach the caller.
//
// Threading: main thread only (callbacks run there too). Holds no state.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Velkin/Runtime/Native/NativeAndroid.h"

namespace Velkin {

class VelkinSDK {
public:
    // The settings asset's game id (raises the settings errors of Configuration::Instance);
    // no Java call.
    static std::optional<std::string> GetGameId();
    // "2.20.0"; no Java call.
    static std::string GetVersion();

    // Identity, version and language queries, feature checks.
    // The Java SDK's own version text.
    static std::optional<std::string> GetVersionNative();
    static std::optional<std::string> GetDeviceId();
    // The distribution channel's name.
    static std::optional<std::string> GetDistro();
    static std::optional<std::string> GetVariant();
    static std::optional<std::string> GetSubvariant();
    static bool IsFeatureAvailable(Feature feature);
    static LanguagePreference GetLanguagePreference();
    static void SetLanguagePreference(LanguagePreference languagePreference);
    static std::optional<std::string> LanguageCode();

    // Account.
    // On success the account id also goes to the analytics client and the crash-report scope.
    static void Login(ResultCallback<LoginResult> callback);
    // Absent when the Java side has none or its text cannot be read.
    static std::optional<LoginInfo> GetLoginInfo();
    static void Logout(ResultCallback<LogoutResult> callback);
    // Standing: every later kick-out event reaches the callback registered last.
    static void OnKickOut(ResultCallback<KickOutResult> callback);
    static bool ResetGuest();

    // Purchase and ads.
    static void Purchase(const PurchaseOptions& opts, ResultCallback<PurchaseResult> callback);
    // No answer.
    static void PromoPseudoPurchase(const PromoPseudoPurchaseOptions& opts);
    static void PreloadAd(const PreloadAdOptions& opts, ResultCallback<PreloadAdResult> callback);
    static void ShowAd(const ShowAdOptions& opts, ResultCallback<ShowAdResult> callback);

    // Share and role reports.
    // One of ImageShareOptions, VideoShareOptions, LinkShareOptions.
    static void Share(const ShareOptions& opts, ResultCallback<ShareResult> callback);
    static std::optional<std::vector<ShareTarget>> GetAvailableShareTargets();
    static void ReportCreateRole(const RoleInfo& roleInfo);
    static void ReportEnterGame(const RoleInfo& roleInfo);
    static void ReportDouyinCustomEvent(const std::optional<std::string>& eventName,
                                        const std::optional<TextMap>& eventParams);

    // Announcements, complaints, gift codes, pages and links.
    static void CheckAnnouncements(const CheckAnnouncementsOptions& opts,
                                   ResultCallback<CheckAnnouncementsResult> callback);
    static void OpenAnnouncements(const OpenAnnouncementsOptions& opts,
                                  ResultCallback<OpenAnnouncementsResult> callback);
    static void Complain(const ComplainOptions& opts, ResultCallback<ComplainResult> callback);
    static void RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                               ResultCallback<RedeemGiftCodeResult> callback);
    static void OpenAppSettings();
    static void ContactSupport();
    static void OpenGameUrl(GameUrl url);
    static void OpenShortLink(const std::optional<std::string>& shortLink,
                              const std::optional<TextMap>& gameData,
                              ResultCallback<OpenShortLinkResult> callback);

    // App update, quit and download URL.
    static void Quit(ResultCallback<QuitResult> callback);
    static void GetDownloadUrl(ResultCallback<DownloadUrlResult> callback);
    // Takes no options: the Java side always receives an empty UpdateGameOptions ("{}").
    static void UpdateGame(ResultCallback<UpdateGameResult> callback);
    // Accepted and dropped: no Java method delivers deep links, so the callback is never called.
    static void OnDeepLinkActivated(std::function<void(const std::optional<std::string>&)> callback);

    // The publisher-account operations.
    class BrindleAccount {
    public:
        static std::optional<std::string> UserId();
        static void ManageAccount();
        static void ChangePassword();
        static void DeleteAccount();
    };
};

}  // namespace Velkin
