/*
 * Forwards most game calls straight to Platform::Native, adding no checks, caching or error
 * handling, so preconditions and failures are those of the dispatcher. Queries return its answer
 * directly; requests move their callback down to it, and the reply does not pass through this
 * class again. The game id and the SDK version are answered from the configuration and a constant
 * instead. UpdateGame also supplies an argument that its caller does not see.
 */
#include "Velkin/Runtime/VelkinSDK.h"

#include <utility>

#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Core/Version.h"
#include "Velkin/Runtime/Native/Native.h"

namespace Velkin {

// The arrow has no null check because a settings failure arrives as an exception from Instance();
// an absent GameId is passed on as absent, not as an empty text.
std::optional<std::string> VelkinSDK::GetGameId() { return Configuration::Instance()->GameId; }

// Builds a new string on each call, so the caller can keep or change it without touching the
// constant.
std::string VelkinSDK::GetVersion() { return std::string(Version::SDKVersion); }

std::optional<std::string> VelkinSDK::GetVersionNative() { return Platform::Native::GetVersion(); }

std::optional<std::string> VelkinSDK::GetDeviceId() { return Platform::Native::GetDeviceId(); }

std::optional<std::string> VelkinSDK::GetDistro() { return Platform::Native::GetDistro(); }

std::optional<std::string> VelkinSDK::GetVariant() { return Platform::Native::GetVariant(); }

std::optional<std::string> VelkinSDK::GetSubvariant() { return Platform::Native::GetSubvariant(); }

// Asked anew on each call; nothing is remembered here, so a changed answer from the dispatcher
// shows at once.
bool VelkinSDK::IsFeatureAvailable(Feature feature) { return Platform::Native::IsFeatureAvailable(feature); }

LanguagePreference VelkinSDK::GetLanguagePreference() { return Platform::Native::GetLanguagePreference(); }

void VelkinSDK::SetLanguagePreference(LanguagePreference languagePreference) {
    Platform::Native::SetLanguagePreference(languagePreference);
}

std::optional<std::string> VelkinSDK::LanguageCode() { return Platform::Native::LanguageCode(); }

// The callback comes in by value and is moved on, so state it captured need not be copied a second
// time; the parameter must not be used after the move. The other requests hand over theirs the
// same way.
void VelkinSDK::Login(ResultCallback<LoginResult> callback) { Platform::Native::Login(std::move(callback)); }

std::optional<LoginInfo> VelkinSDK::GetLoginInfo() { return Platform::Native::GetLoginInfo(); }

void VelkinSDK::Logout(ResultCallback<LogoutResult> callback) {
    Platform::Native::Logout(std::move(callback));
}

void VelkinSDK::OnKickOut(ResultCallback<KickOutResult> callback) {
    Platform::Native::OnKickOut(std::move(callback));
}

bool VelkinSDK::ResetGuest() { return Platform::Native::ResetGuest(); }

// The options are passed by reference and not copied here, while the callback is handed over; the
// caller keeps its options object.
void VelkinSDK::Purchase(const PurchaseOptions& opts, ResultCallback<PurchaseResult> callback) {
    Platform::Native::Purchase(opts, std::move(callback));
}

void VelkinSDK::PromoPseudoPurchase(const PromoPseudoPurchaseOptions& opts) {
    Platform::Native::PromoPseudoPurchase(opts);
}

void VelkinSDK::PreloadAd(const PreloadAdOptions& opts, ResultCallback<PreloadAdResult> callback) {
    Platform::Native::PreloadAd(opts, std::move(callback));
}

void VelkinSDK::ShowAd(const ShowAdOptions& opts, ResultCallback<ShowAdResult> callback) {
    Platform::Native::ShowAd(opts, std::move(callback));
}

void VelkinSDK::Share(const ShareOptions& opts, ResultCallback<ShareResult> callback) {
    Platform::Native::Share(opts, std::move(callback));
}

// This layer keeps absent and empty apart: nullopt is not turned into an empty vector, so callers
// must test the optional before looping over it.
std::optional<std::vector<ShareTarget>> VelkinSDK::GetAvailableShareTargets() {
    return Platform::Native::GetAvailableShareTargets();
}

void VelkinSDK::ReportCreateRole(const RoleInfo& roleInfo) { Platform::Native::ReportCreateRole(roleInfo); }

void VelkinSDK::ReportEnterGame(const RoleInfo& roleInfo) { Platform::Native::ReportEnterGame(roleInfo); }

// Both arguments may be absent and go on unchanged, with no default name or empty map put in their
// place.
void VelkinSDK::ReportDouyinCustomEvent(const std::optional<std::string>& eventName,
                                        const std::optional<TextMap>& eventParams) {
    Platform::Native::ReportDouyinCustomEvent(eventName, eventParams);
}

void VelkinSDK::CheckAnnouncements(const CheckAnnouncementsOptions& opts,
                                   ResultCallback<CheckAnnouncementsResult> callback) {
    Platform::Native::CheckAnnouncements(opts, std::move(callback));
}

void VelkinSDK::OpenAnnouncements(const OpenAnnouncementsOptions& opts,
                                  ResultCallback<OpenAnnouncementsResult> callback) {
    Platform::Native::OpenAnnouncements(opts, std::move(callback));
}

void VelkinSDK::Complain(const ComplainOptions& opts, ResultCallback<ComplainResult> callback) {
    Platform::Native::Complain(opts, std::move(callback));
}

void VelkinSDK::RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                               ResultCallback<RedeemGiftCodeResult> callback) {
    Platform::Native::RedeemGiftCode(opts, std::move(callback));
}

void VelkinSDK::OpenAppSettings() { Platform::Native::OpenAppSettings(); }

void VelkinSDK::ContactSupport() { Platform::Native::ContactSupport(); }

void VelkinSDK::OpenGameUrl(GameUrl url) { Platform::Native::OpenGameUrl(url); }

void VelkinSDK::OpenShortLink(const std::optional<std::string>& shortLink,
                              const std::optional<TextMap>& gameData,
                              ResultCallback<OpenShortLinkResult> callback) {
    Platform::Native::OpenShortLink(shortLink, gameData, std::move(callback));
}

void VelkinSDK::Quit(ResultCallback<QuitResult> callback) { Platform::Native::Quit(std::move(callback)); }

void VelkinSDK::GetDownloadUrl(ResultCallback<DownloadUrlResult> callback) {
    Platform::Native::GetDownloadUrl(std::move(callback));
}

void VelkinSDK::UpdateGame(ResultCallback<UpdateGameResult> callback) {
    // A default-built options object fills the dispatcher's parameter; as a temporary it lives
    // until the end of this statement, so it outlasts the call.
    Platform::Native::UpdateGame(UpdateGameOptions(), std::move(callback));
}

void VelkinSDK::OnDeepLinkActivated(std::function<void(const std::optional<std::string>&)> /*callback*/) {}

// Nesting only groups the names: the class has no instance data, and its four functions reach the
// same dispatcher as the outer ones, so no account object needs creating first.
std::optional<std::string> VelkinSDK::BrindleAccount::UserId() { return Platform::Native::UserId(); }

void VelkinSDK::BrindleAccount::ManageAccount() { Platform::Native::ManageAccount(); }

void VelkinSDK::BrindleAccount::ChangePassword() { Platform::Native::ChangePassword(); }

void VelkinSDK::BrindleAccount::DeleteAccount() { Platform::Native::DeleteAccount(); }

}  // namespace Velkin
