#pragma once

// The dispatcher between the SDK's facade (and its start-up code) and the Android bridge. Every
// operation makes sure the bridge's static state is set up (the Java class is opened on first
// use), then calls the bridge operation of the same name and returns its answer; nothing is
// caught. The properties of the facade map to `LanguagePreference` (Get/Set), `LanguageCode`
// and `UserId` here.
//
// GetParameters<T> reads the Java side's start-up parameters into a parameter record: the map
// is written back as a JSON object of texts (GetParametersObject) and read into T with the JSON
// reader's default reading (Model/RecordJson.h); an absent map gives an absent T, and a value
// that does not convert raises the reader's error (Core::JsonReaderException), not
// SerializationException.
//
// Facts hands these queries to the managers in Core, which sit below this bridge.
//
//   std::optional<SentryManager::Parameters> p =
//   Velkin::Platform::Native::GetParameters<SentryManager::Parameters>();
//
// Threading: main thread only. Holds no state.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Velkin/Runtime/Core/NativeFacts.h"
#include "Velkin/Runtime/Model/RecordJson.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"

namespace Velkin::Platform {

class Native {
public:
    static void Setup(const SetupOptions& opts, ResultCallback<SetupResult> callback);
    static void Login(ResultCallback<LoginResult> callback);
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
    static std::optional<std::string> UserId();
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
    static std::optional<std::string> LanguageCode();
    static bool ResetGuest();
    static void RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                               ResultCallback<RedeemGiftCodeResult> callback);
    static void ReportDouyinCustomEvent(const std::optional<std::string>& eventName,
                                        const std::optional<TextMap>& eventParams);

    static std::optional<Core::Json> GetParametersObject();
    template <Core::JsonRecord T>
    static std::optional<T> GetParameters();

    // The parameter and device-fact queries above, for the managers in Core.
    static Core::NativeFacts Facts();
};

template <Core::JsonRecord T>
std::optional<T> Native::GetParameters() {
    std::optional<Core::Json> object = GetParametersObject();
    if (!object) return std::nullopt;
    return Core::RecordJson::ReadObject<T>(std::move(*object));
}

}  // namespace Velkin::Platform
