/*
 * Forwards the SDK's operations to NativeAndroid, calling NativeAndroid::EnsureStaticState before
 * each forwarded call. Options pass through by reference, callbacks are moved along, and direct
 * answers go back to the caller as they came. The exception is the parameter map, which is rebuilt
 * here as a JSON object. Facts hands a few of the getters to Core code as function pointers, so
 * that code can reach the platform without naming NativeAndroid. No state is kept in these
 * functions, so repeated queries reach NativeAndroid again.
 */
#include "Velkin/Runtime/Native/Native.h"

#include <utility>

namespace Velkin::Platform {

// The callback arrives by value and is moved on, so this function's copy must not be used after
// the forwarding call. An empty function, which stands for "no callback", is passed on without a
// check.
void Native::Setup(const SetupOptions& opts, ResultCallback<SetupResult> callback) {
    // Comes first in every forwarding function, so no entry point depends on Setup having been
    // called to get this step done. A new wrapper needs the same first line, and the call has to
    // tolerate being repeated.
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Setup(opts, std::move(callback));
}

void Native::Login(ResultCallback<LoginResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Login(std::move(callback));
}

// An absent LoginInfo is handed back as nullopt rather than replaced by an empty record, so
// callers must test it before reading.
std::optional<LoginInfo> Native::GetLoginInfo() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetLoginInfo();
}

void Native::Logout(ResultCallback<LogoutResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Logout(std::move(callback));
}

void Native::Purchase(const PurchaseOptions& opts, ResultCallback<PurchaseResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Purchase(opts, std::move(callback));
}

void Native::PreloadAd(const PreloadAdOptions& opts, ResultCallback<PreloadAdResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::PreloadAd(opts, std::move(callback));
}

// Nothing here checks for an earlier PreloadAd or remembers one. The ShowAdResult given to the
// callback can hold a token, so callers must keep it out of their logs.
void Native::ShowAd(const ShowAdOptions& opts, ResultCallback<ShowAdResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ShowAd(opts, std::move(callback));
}

void Native::Share(const ShareOptions& opts, ResultCallback<ShareResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Share(opts, std::move(callback));
}

// Has neither a callback nor a return value, so no result comes back to the caller through this
// function.
void Native::ReportCreateRole(const RoleInfo& roleInfo) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ReportCreateRole(roleInfo);
}

void Native::ReportEnterGame(const RoleInfo& roleInfo) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ReportEnterGame(roleInfo);
}

void Native::OnKickOut(ResultCallback<KickOutResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::OnKickOut(std::move(callback));
}

bool Native::IsFeatureAvailable(Feature feature) {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::IsFeatureAvailable(feature);
}

void Native::UpdateGame(const UpdateGameOptions& opts, ResultCallback<UpdateGameResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::UpdateGame(opts, std::move(callback));
}

// Keeps two answers apart: nullopt means no list was obtained, while an engaged but empty vector
// is a list without targets.
std::optional<std::vector<ShareTarget>> Native::GetAvailableShareTargets() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetAvailableShareTargets();
}

std::optional<std::string> Native::GetVariant() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetVariant();
}

std::optional<std::string> Native::GetSubvariant() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetSubvariant();
}

void Native::GetDownloadUrl(ResultCallback<DownloadUrlResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::GetDownloadUrl(std::move(callback));
}

// QuitResult has no members, so the callback learns the outcome from IsSuccess() and Error(), not
// from the data.
void Native::Quit(ResultCallback<QuitResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Quit(std::move(callback));
}

void Native::KeepRenderingOnPause() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::KeepRenderingOnPause();
}

std::optional<std::string> Native::GetDistro() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetDistro();
}

std::optional<std::string> Native::GetVersion() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetVersion();
}

std::optional<std::string> Native::GetDeviceId() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetDeviceId();
}

void Native::OpenAppSettings() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::OpenAppSettings();
}

std::optional<std::string> Native::UserId() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetUserId();
}

void Native::ManageAccount() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ManageAccount();
}

void Native::ChangePassword() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ChangePassword();
}

void Native::DeleteAccount() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::DeleteAccount();
}

void Native::ContactSupport() {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ContactSupport();
}

void Native::OpenGameUrl(GameUrl url) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::OpenGameUrl(url);
}

// Both the link and the map may be absent. They are passed on as they are, so an absent map stays
// distinct from an empty one: the first is sent as "null", the second as an empty JSON object.
void Native::OpenShortLink(const std::optional<std::string>& shortLink,
                           const std::optional<TextMap>& gameData,
                           ResultCallback<OpenShortLinkResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::OpenShortLink(shortLink, gameData, std::move(callback));
}

void Native::CheckAnnouncements(const CheckAnnouncementsOptions& opts,
                                ResultCallback<CheckAnnouncementsResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::CheckAnnouncements(opts, std::move(callback));
}

void Native::OpenAnnouncements(const OpenAnnouncementsOptions& opts,
                               ResultCallback<OpenAnnouncementsResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::OpenAnnouncements(opts, std::move(callback));
}

void Native::Complain(const ComplainOptions& opts, ResultCallback<ComplainResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::Complain(opts, std::move(callback));
}

void Native::PromoPseudoPurchase(const PromoPseudoPurchaseOptions& opts) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::PromoPseudoPurchase(opts);
}

LanguagePreference Native::GetLanguagePreference() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetLanguagePreference();
}

// The preference is not cached here, so a later GetLanguagePreference asks NativeAndroid again
// instead of returning this argument.
void Native::SetLanguagePreference(LanguagePreference languagePreference) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::SetLanguagePreference(languagePreference);
}

std::optional<std::string> Native::LanguageCode() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::GetLanguageCode();
}

bool Native::ResetGuest() {
    NativeAndroid::EnsureStaticState();
    return NativeAndroid::ResetGuest();
}

void Native::RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                            ResultCallback<RedeemGiftCodeResult> callback) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::RedeemGiftCode(opts, std::move(callback));
}

void Native::ReportDouyinCustomEvent(const std::optional<std::string>& eventName,
                                     const std::optional<TextMap>& eventParams) {
    NativeAndroid::EnsureStaticState();
    NativeAndroid::ReportDouyinCustomEvent(eventName, eventParams);
}

// Turns the platform's parameter map into the JSON form that NativeFacts expects. An absent map
// gives nullopt, whereas an empty map gives an empty object.
std::optional<Core::Json> Native::GetParametersObject() {
    NativeAndroid::EnsureStaticState();
    std::optional<ParameterMap> parameters = NativeAndroid::GetParameters();
    if (!parameters) return std::nullopt;
    // Starts as an explicit object because a default-constructed JSON value is null, which is what
    // an empty map would otherwise produce.
    Core::Json object = Core::Json::object();
    for (const auto& [key, value] : *parameters) {
        // A key without a value is kept and written as null: "a" absent and "b" holding "x" become
        // {"a":null,"b":"x"}. Both branches are wrapped in Core::Json to give the conditional a
        // single type.
        object[key] = value ? Core::Json(*value) : Core::Json(nullptr);
    }
    return object;
}

// Only stores function addresses and calls none of them, so building the table does not run
// EnsureStaticState; that happens when a stored function is invoked.
Core::NativeFacts Native::Facts() {
    Core::NativeFacts facts;
    // Points at the converting wrapper, since NativeAndroid::GetParameters returns a ParameterMap
    // rather than JSON.
    facts.parameters = &Native::GetParametersObject;
    facts.variant = &Native::GetVariant;
    facts.subvariant = &Native::GetSubvariant;
    facts.deviceId = &Native::GetDeviceId;
    facts.distro = &Native::GetDistro;
    return facts;
}

}  // namespace Velkin::Platform
