/*
 * Turns SDK operations into static calls on one Java class, and the text messages that come back
 * into typed results for callbacks. A request with a late answer goes from its public method
 * through Request, which fills a slot in State, to the Java call; the answer enters through
 * GetMessageTable, is parsed by a handler and leaves through Deliver, which reads the same slot.
 * Queries skip the slots and read the Java return value on the spot. The two halves share nothing
 * but State, so the slot a request fills must be the one its two message rows name. GameOnLoad has
 * to have created the receiving object before replies can arrive.
 */
#include "Velkin/Runtime/Native/NativeAndroid.h"

#include <fmt/format.h>

#include <utility>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Velkin/Runtime/Model/Error/ErrorCode.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Model/RecordJson.h"

namespace Velkin::Platform {

using Text = std::optional<std::string>;

// Everything the bridge remembers between calls. It is defined here and not in the header, so the
// Java class handle's type can stay out of the header's includes. A new kind of request needs a
// slot here, a request method that fills it, and a succeed and a failed row in GetMessageTable
// that point to it.
struct NativeAndroid::State {
    // Empty until the first use. If opening the class raises, emplace leaves the optional empty,
    // which is what lets the next call try again.
    std::optional<Java::AndroidJavaClass> jBridge;

    ResultCallback<SetupResult> setupFinishedAction;
    ResultCallback<LoginResult> loginFinishedAction;
    ResultCallback<LogoutResult> logoutFinishedAction;
    ResultCallback<PurchaseResult> purchaseFinishedAction;
    ResultCallback<PreloadAdResult> preloadAdFinishedAction;
    ResultCallback<ShowAdResult> showAdFinishedAction;
    // Filled by OnKickOut. Unlike the other kinds, its messages can come long after the call and
    // more than once, so clearing a slot after delivery would lose later events.
    ResultCallback<KickOutResult> kickOutFinishedAction;
    ResultCallback<ShareResult> shareFinishedAction;
    ResultCallback<UpdateGameResult> updateGameFinishedAction;
    ResultCallback<DownloadUrlResult> downloadUrlFinishedAction;
    ResultCallback<QuitResult> quitFinishedAction;
    ResultCallback<OpenShortLinkResult> openShortLinkFinishedAction;
    ResultCallback<CheckAnnouncementsResult> checkAnnouncementsFinishedAction;
    ResultCallback<OpenAnnouncementsResult> openAnnouncementsFinishedAction;
    ResultCallback<ComplainResult> complainFinishedAction;
    ResultCallback<RedeemGiftCodeResult> redeemGiftCodeFinishedAction;
};

namespace {

// Stores the callback, sends, and puts the previous callback back if sending raises: the
// caller then sees the exception and no reply for this request.
template <class T, class Send>
void Request(ResultCallback<T>& slot, ResultCallback<T> callback, Send&& send) {
    // The callback is in place before anything is sent, so a reply that came in while send is
    // still running would already find it. The old callback is kept aside instead of destroyed,
    // because it is needed again if send raises.
    ResultCallback<T> previous = std::exchange(slot, std::move(callback));
    try {
        std::forward<Send>(send)();
    } catch (...) {
        // With callback A waiting, a request with callback B that raises here leaves A in the
        // slot, so the reply to the earlier request still reaches A. If the slot was empty before,
        // it becomes empty again.
        slot = std::move(previous);
        throw;
    }
}

// Copied first: the callback may replace the slot (a new request of its own kind).
template <class T>
void Deliver(const ResultCallback<T>& slot, const Result<T>& result) {
    ResultCallback<T> callback = slot;
    // With no callback stored the result is dropped silently; a message without a listener is not
    // an error.
    if (callback) callback(result);
}

// Reads a success text into a Result<T>. CreateSuccessFromJson reports unreadable text by
// returning an empty optional, so the fallback is a plain check; the listener then gets a failure
// even though the message that came was a success.
template <class T>
Result<T> SuccessOrUnknown(const std::string& text) {
    std::optional<Result<T>> result = Result<T>::CreateSuccessFromJson(text);
    if (result) return std::move(*result);
    return Result<T>::CreateFail(std::string(ErrorCode::UnknownError), "The SDK's reply could not be read",
                                 fmt::format("The success reply is not a {} in JSON", T::kClassName));
}

// The counterpart for failure texts. CreateFailFromJson reports unreadable text by raising
// SerializationException, hence a catch here where SuccessOrUnknown tests an optional.
template <class T>
Result<T> FailureOrUnknown(const std::string& text) {
    try {
        return Result<T>::CreateFailFromJson(text);
    } catch (const SerializationException&) {
        return Result<T>::CreateFail(std::string(ErrorCode::UnknownError),
                                     "The SDK's failure reply could not be read",
                                     "The failure reply holds no error object in JSON");
    }
}

// Runs a read of an answer's value; an error of the JSON library on the way becomes the reader's
// own error, the one the bridge's queries promise.
template <class Read>
auto ReadingValues(Read&& read) {
    // Only exceptions of the JSON library are translated. Whatever else the read raises, such as
    // the error from RecordJson::Fail, passes through with its own message and path.
    try {
        return std::forward<Read>(read)();
    } catch (const nlohmann::json::exception& error) {
        throw Core::RecordJson::ReaderError(error);
    }
}

// For queries whose Java method must return some text. Only an absent answer raises; an empty text
// passes and is left to the parser. The method name serves the error message alone.
Text RequireText(const Text& text, std::string_view method) {
    if (!text) throw Core::JsonReaderException(fmt::format("The answer of {} is absent.", method));
    return text;
}

}  // namespace

// The state is built on the first call, not during static initialisation, so it is ready whenever
// start-up code first asks for it.
NativeAndroid::State& NativeAndroid::state() {
    static State instance;
    return instance;
}

void NativeAndroid::EnsureStaticState() {
    State& s = state();
    if (!s.jBridge) s.jBridge.emplace(std::string(kJavaClassName));
}

// The reference points into State and stays valid until ResetForTests replaces the state, so take
// it anew for each operation and do not store it.
const Java::AndroidJavaClass& NativeAndroid::Bridge() {
    EnsureStaticState();
    return *state().jBridge;
}

// Assigning a fresh State drops the class handle and the callbacks together. A reply that arrives
// afterwards finds an empty slot and is ignored; the next operation opens the class again.
void NativeAndroid::ResetForTests() { state() = State(); }

std::string NativeAndroid::TextMapJson(const std::optional<TextMap>& map) {
    if (!map) return "null";
    // Started explicitly as an object, because a default JSON value is null: an empty map must
    // give "{}", which the Java side can tell from the "null" of an absent map. The ordered type
    // keeps the keys in the order the map yields them.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *map) object[key] = value;
    try {
        // The library checks UTF-8 only when it writes, so bad text in a key or value surfaces
        // here and not in the loop above.
        return object.dump();
    } catch (const nlohmann::json::exception& error) {
        throw SerializationException(error.what(), std::string("TextMap"), std::string("json"));
    }
}

// The pattern of the requests below. Bridge() runs first, so a class that cannot be opened raises
// before the slot is touched. ToJson runs inside the lambda, so a record that cannot be written
// makes Request restore the slot. Capturing by reference is sound because Request calls the lambda
// before it returns.
void NativeAndroid::Setup(const SetupOptions& opts, ResultCallback<SetupResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().setupFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::Setup, opts.ToJson()); });
}

void NativeAndroid::Login(ResultCallback<LoginResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().loginFinishedAction, std::move(callback), [&] { java.CallStatic(JavaMethod::Login); });
}

// Answers at once, without a slot. The text is read through Result<LoginInfo> only to reuse its
// JSON reading. Unreadable text gives an absent value here, whereas GetParameters and
// GetLanguagePreference raise for it.
std::optional<LoginInfo> NativeAndroid::GetLoginInfo() {
    Text text = Bridge().CallStatic<Text>(JavaMethod::GetLoginInfo);
    if (!text) return std::nullopt;
    std::optional<Result<LoginInfo>> result = Result<LoginInfo>::CreateSuccessFromJson(text);
    if (!result) return std::nullopt;
    return result->Data();
}

// Only sends the request. The analytics logout waits for the success message in
// HandleLogoutSucceed, so a failed logout leaves the analytics client as it was.
void NativeAndroid::Logout(ResultCallback<LogoutResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().logoutFinishedAction, std::move(callback), [&] { java.CallStatic(JavaMethod::Logout); });
}

void NativeAndroid::Purchase(const PurchaseOptions& opts, ResultCallback<PurchaseResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().purchaseFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::Purchase, opts.ToJson()); });
}

void NativeAndroid::PreloadAd(const PreloadAdOptions& opts, ResultCallback<PreloadAdResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().preloadAdFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::PreloadAd, opts.ToJson()); });
}

void NativeAndroid::ShowAd(const ShowAdOptions& opts, ResultCallback<ShowAdResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().showAdFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::ShowAd, opts.ToJson()); });
}

void NativeAndroid::Share(const ShareOptions& opts, ResultCallback<ShareResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().shareFinishedAction, std::move(callback), [&] {
        // The kind's name is taken before its JSON is written.
        std::string kind(opts.ClassName());
        // Java gets two texts, the kind's name and then the record. Both are prepared inside the
        // lambda, so an exception from either step still restores the slot.
        std::string json = opts.ToJson();
        java.CallStatic(JavaMethod::Share, kind, json);
    });
}

// Has no callback and no row in the message table: the caller learns of a failure only through an
// exception raised during this call. ReportEnterGame works the same way.
void NativeAndroid::ReportCreateRole(const RoleInfo& roleInfo) {
    Bridge().CallStatic(JavaMethod::ReportCreateRole, roleInfo.ToJson());
}

void NativeAndroid::ReportEnterGame(const RoleInfo& roleInfo) {
    Bridge().CallStatic(JavaMethod::ReportEnterGame, roleInfo.ToJson());
}

// The Java method has a different name, RegisterKickOut, and it is called on each use, even with
// an empty callback. An empty callback therefore does not unregister on the Java side; it only
// makes Deliver drop the events.
void NativeAndroid::OnKickOut(ResultCallback<KickOutResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().kickOutFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::RegisterKickOut); });
}

bool NativeAndroid::IsFeatureAvailable(Feature feature) {
    // The enumeration crosses as its number, so the values in Feature are a contract with the Java
    // wrapper: renumbering them changes the question without any compile error. The same holds for
    // GameUrl and LanguagePreference.
    return Bridge().CallStatic<bool>(JavaMethod::IsFeatureAvailable, static_cast<int32_t>(feature));
}

void NativeAndroid::UpdateGame(const UpdateGameOptions& opts, ResultCallback<UpdateGameResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().updateGameFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::UpdateGame, opts.ToJson()); });
}

// Three kinds of empty answer differ: no text at all raises, "null" or a text without a JSON value
// gives an absent list, and "[]" gives a present list with no entries.
std::optional<std::vector<ShareTarget>> NativeAndroid::GetAvailableShareTargets() {
    Text text = RequireText(Bridge().CallStatic<Text>(JavaMethod::GetAvailableShareTargets),
                            "GetAvailableShareTargets");
    std::optional<Core::Json> value = Core::RecordJson::Parse(*text);
    if (!value || value->is_null()) return std::nullopt;
    return ReadingValues([&] { return ShareTargetsOf(*value); });
}

std::vector<ShareTarget> NativeAndroid::ShareTargetsOf(const Core::Json& value) {
    if (!value.is_array()) {
        // Fail has to raise here, since the loop below assumes an array.
        Core::RecordJson::Fail(
            fmt::format("Cannot read the share targets from a JSON {}; a JSON array is expected",
                        Core::RecordJson::KindName(value)),
            "");
    }
    std::vector<ShareTarget> targets;
    for (size_t i = 0; i < value.size(); ++i) {
        ShareTarget target = ShareTarget::SYSTEM;
        // The last argument is the element's place for error messages, counted from zero: the
        // third entry is "[2]". An error in one entry ends the whole read, so no partial list is
        // returned.
        Core::RecordJson::ReadValue(value[i], target, fmt::format("[{}]", i));
        targets.push_back(target);
    }
    return targets;
}

// The text is handed on as it came, and an absent answer stays absent. This also holds for the
// other plain text queries below, which do not go through RequireText.
Text NativeAndroid::GetVariant() { return Bridge().CallStatic<Text>(JavaMethod::GetVariant); }

Text NativeAndroid::GetSubvariant() { return Bridge().CallStatic<Text>(JavaMethod::GetSubvariant); }

void NativeAndroid::GetDownloadUrl(ResultCallback<DownloadUrlResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().downloadUrlFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::GetDownloadUrl); });
}

void NativeAndroid::Quit(ResultCallback<QuitResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().quitFinishedAction, std::move(callback), [&] { java.CallStatic(JavaMethod::Quit); });
}

void NativeAndroid::KeepRenderingOnPause() { Bridge().CallStatic(JavaMethod::KeepRenderingOnPause); }

Text NativeAndroid::GetDistro() { return Bridge().CallStatic<Text>(JavaMethod::GetDistro); }

Text NativeAndroid::GetVersion() { return Bridge().CallStatic<Text>(JavaMethod::GetVersion); }

Text NativeAndroid::GetDeviceId() { return Bridge().CallStatic<Text>(JavaMethod::GetDeviceId); }

void NativeAndroid::OpenAppSettings() { Bridge().CallStatic(JavaMethod::OpenAppSettings); }

Text NativeAndroid::GetUserId() { return Bridge().CallStatic<Text>(JavaMethod::GetUserId); }

void NativeAndroid::ManageAccount() { Bridge().CallStatic(JavaMethod::ManageAccount); }

void NativeAndroid::ChangePassword() { Bridge().CallStatic(JavaMethod::ChangePassword); }

void NativeAndroid::DeleteAccount() { Bridge().CallStatic(JavaMethod::DeleteAccount); }

void NativeAndroid::ContactSupport() { Bridge().CallStatic(JavaMethod::ContactSupport); }

void NativeAndroid::OpenGameUrl(GameUrl url) {
    Bridge().CallStatic(JavaMethod::OpenGameUrl, static_cast<int32_t>(url));
}

void NativeAndroid::OpenShortLink(const Text& shortLink, const std::optional<TextMap>& gameData,
                                  ResultCallback<OpenShortLinkResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    // TextMapJson runs inside the lambda, so game data that cannot be written restores the slot.
    // Absent game data reaches Java as the four-letter text "null", not as a null reference.
    Request(state().openShortLinkFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::OpenShortLink, shortLink, TextMapJson(gameData)); });
}

void NativeAndroid::CheckAnnouncements(const CheckAnnouncementsOptions& opts,
                                       ResultCallback<CheckAnnouncementsResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().checkAnnouncementsFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::CheckAnnouncements, opts.ToJson()); });
}

void NativeAndroid::OpenAnnouncements(const OpenAnnouncementsOptions& opts,
                                      ResultCallback<OpenAnnouncementsResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().openAnnouncementsFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::OpenAnnouncements, opts.ToJson()); });
}

void NativeAndroid::Complain(const ComplainOptions& opts, ResultCallback<ComplainResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().complainFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::Complain, opts.ToJson()); });
}

void NativeAndroid::PromoPseudoPurchase(const PromoPseudoPurchaseOptions& opts) {
    Bridge().CallStatic(JavaMethod::PromoPseudoPurchase, opts.ToJson());
}

// The return type has no absent state, so an answer without a JSON value raises here, where
// GetAvailableShareTargets would return nothing.
LanguagePreference NativeAndroid::GetLanguagePreference() {
    Text text =
        RequireText(Bridge().CallStatic<Text>(JavaMethod::GetLanguagePreference), "GetLanguagePreference");
    std::optional<Core::Json> value = Core::RecordJson::Parse(*text);
    if (!value) throw Core::JsonReaderException("The answer of GetLanguagePreference holds no JSON value.");
    return ReadingValues([&] {
        LanguagePreference preference = LanguagePreference::FollowSystem;
        // A JSON null is not filtered out beforehand; it goes to ReadValue like other values. The
        // empty path stands for the document itself.
        Core::RecordJson::ReadValue(*value, preference, "");
        return preference;
    });
}

void NativeAndroid::SetLanguagePreference(LanguagePreference languagePreference) {
    Bridge().CallStatic(JavaMethod::SetLanguagePreference, static_cast<int32_t>(languagePreference));
}

Text NativeAndroid::GetLanguageCode() { return Bridge().CallStatic<Text>(JavaMethod::GetLanguageCode); }

bool NativeAndroid::ResetGuest() { return Bridge().CallStatic<bool>(JavaMethod::ResetGuest); }

void NativeAndroid::RedeemGiftCode(const RedeemGiftCodeOptions& opts,
                                   ResultCallback<RedeemGiftCodeResult> callback) {
    const Java::AndroidJavaClass& java = Bridge();
    Request(state().redeemGiftCodeFinishedAction, std::move(callback),
            [&] { java.CallStatic(JavaMethod::RedeemGiftCode, opts.ToJson()); });
}

void NativeAndroid::ReportDouyinCustomEvent(const Text& eventName,
                                            const std::optional<TextMap>& eventParams) {
    // There is no slot to protect, so the map is written directly in the argument list. If that
    // raises, the Java method is not called.
    Bridge().CallStatic(JavaMethod::ReportDouyinCustomEvent, eventName, TextMapJson(eventParams));
}

// Parsing comes first, then ParametersOf checks the shape inside ReadingValues, so a library error
// while values are taken out reaches the caller as the reader's error.
std::optional<ParameterMap> NativeAndroid::GetParameters() {
    Text text = RequireText(Bridge().CallStatic<Text>(JavaMethod::GetParameters), "GetParameters");
    std::optional<Core::Json> value = Core::RecordJson::Parse(*text);
    if (!value || value->is_null()) return std::nullopt;
    return ReadingValues([&] { return ParametersOf(*value); });
}

// Flattens a JSON object into texts. For example {"a":3,"b":true,"c":"x","d":null} gives a = "3",
// b = "true", c = "x" and d present with an absent text.
ParameterMap NativeAndroid::ParametersOf(const Core::Json& value) {
    if (!value.is_object()) {
        Core::RecordJson::Fail(
            fmt::format("Cannot read the parameters from a JSON {}; a JSON object is expected",
                        Core::RecordJson::KindName(value)),
            "");
    }
    ParameterMap parameters;
    for (const auto& [key, item] : value.items()) {
        if (item.is_null()) {
            // The key is kept, so a caller can tell a parameter set to null from one that was not
            // sent.
            parameters[key] = std::nullopt;
        } else if (item.is_string()) {
            // Strings are taken by value and not dumped like numbers: dump would add quotes and
            // escapes, turning x into "x" with the quotes as part of the text.
            parameters[key] = item.get<std::string>();
        } else if (item.is_number() || item.is_boolean()) {
            parameters[key] = item.dump();
        } else {
            // A nested array or object rejects the whole map, including entries already read. The
            // key comes from the Java side, so it is escaped before it goes into the error's path.
            Core::RecordJson::Fail(
                fmt::format("A parameter must be a text, a number or a boolean, found a JSON {}",
                            Core::RecordJson::KindName(item)),
                Engine::LogText::Escape(key));
        }
    }
    return parameters;
}

// Replies are addressed to the object by name, so a second one must not be created. An existing
// object of that name is taken as it is: this function neither checks that it has the component
// nor adds it.
void NativeAndroid::GameOnLoad() {
    if (Engine::GameObject::Find(ANDROID_BRIDGE_OBJ) != nullptr) return;
    Engine::GameObject* bridge = Engine::GameObject::Create(std::string(ANDROID_BRIDGE_OBJ));
    bridge->AddComponent<NativeAndroid>();
    // Requests can outlive the scene they were made in. Without this a scene change would destroy
    // the receiver, and replies still on the way would find no object.
    Engine::GameObject::DontDestroyOnLoad(bridge);
}

// Slot is a pointer to a member of State, not an address, so the table can be built once while the
// slot itself is looked up when the message arrives. T must be the reply type of that slot.
template <class T, auto Slot>
void NativeAndroid::HandleSucceed(const std::string& text) {
    Deliver<T>(state().*Slot, SuccessOrUnknown<T>(text));
}

template <class T, auto Slot>
void NativeAndroid::HandleFailed(const std::string& text) {
    Deliver<T>(state().*Slot, FailureOrUnknown<T>(text));
}

// Stands in for HandleSucceed on login, because analytics and crash reports must know the account
// before the game's callback starts acting on it.
void NativeAndroid::HandleLoginSucceed(const std::string& text) {
    Result<LoginResult> result = SuccessOrUnknown<LoginResult>(text);
    // A reply that could not be read, or that carries no login info, skips both clients but still
    // goes to the callback.
    if (result.IsSuccess() && result.Data() && result.Data()->loginInfo) {
        const std::optional<std::string> id = result.Data()->loginInfo->velkinId;
        // A login without an id is reported to analytics as an empty text, while the crash scope
        // below keeps it absent.
        Analytics::AnalyticsClient::Instance().Login(id.value_or(""), "");
        // The lambda holds its own copy of the id, so it does not depend on the result object or
        // on this call's locals.
        CrashReport::CrashReportClient::Instance().ConfigureScope(
            [id](CrashReport::Scope& scope) { scope.User.id = id; });
    }
    Deliver<LoginResult>(state().loginFinishedAction, result);
}

void NativeAndroid::HandleLogoutSucceed(const std::string& text) {
    // Runs before the text is even read: a logout message with an unreadable body still logs
    // analytics out, although the callback then gets a failure.
    Analytics::AnalyticsClient::Instance().Logout("");
    Deliver<LogoutResult>(state().logoutFinishedAction, SuccessOrUnknown<LogoutResult>(text));
}

// Maps message names to handlers. The names must match what the Java side sends, letter for
// letter. Login and logout have their own success handlers; their failure rows use the common one.
// Pairing a row with another kind's slot would send the reply to the wrong listener.
const Engine::MessageTable* NativeAndroid::GetMessageTable() const {
    using N = NativeAndroid;
    using S = State;
    static const auto table = Engine::MessageTable::Of<NativeAndroid>({
        {"_SetupSucceed", &N::HandleSucceed<SetupResult, &S::setupFinishedAction>},
        {"_SetupFailed", &N::HandleFailed<SetupResult, &S::setupFinishedAction>},
        {"_LoginSucceed", &N::HandleLoginSucceed},
        {"_LoginFailed", &N::HandleFailed<LoginResult, &S::loginFinishedAction>},
        {"_LogoutSucceed", &N::HandleLogoutSucceed},
        {"_LogoutFailed", &N::HandleFailed<LogoutResult, &S::logoutFinishedAction>},
        {"_PurchaseSucceed", &N::HandleSucceed<PurchaseResult, &S::purchaseFinishedAction>},
        {"_PurchaseFailed", &N::HandleFailed<PurchaseResult, &S::purchaseFinishedAction>},
        {"_PreloadAdSucceed", &N::HandleSucceed<PreloadAdResult, &S::preloadAdFinishedAction>},
        {"_PreloadAdFailed", &N::HandleFailed<PreloadAdResult, &S::preloadAdFinishedAction>},
        {"_ShowAdSucceed", &N::HandleSucceed<ShowAdResult, &S::showAdFinishedAction>},
        {"_ShowAdFailed", &N::HandleFailed<ShowAdResult, &S::showAdFinishedAction>},
        {"_KickOutSucceed", &N::HandleSucceed<KickOutResult, &S::kickOutFinishedAction>},
        {"_KickOutFailed", &N::HandleFailed<KickOutResult, &S::kickOutFinishedAction>},
        {"_ShareSucceed", &N::HandleSucceed<ShareResult, &S::shareFinishedAction>},
        {"_ShareFailed", &N::HandleFailed<ShareResult, &S::shareFinishedAction>},
        {"_UpdateGameSucceed", &N::HandleSucceed<UpdateGameResult, &S::updateGameFinishedAction>},
        {"_UpdateGameFailed", &N::HandleFailed<UpdateGameResult, &S::updateGameFinishedAction>},
        {"_GetDownloadUrlSucceed", &N::HandleSucceed<DownloadUrlResult, &S::downloadUrlFinishedAction>},
        {"_GetDownloadUrlFailed", &N::HandleFailed<DownloadUrlResult, &S::downloadUrlFinishedAction>},
        {"_QuitSucceed", &N::HandleSucceed<QuitResult, &S::quitFinishedAction>},
        {"_QuitFailed", &N::HandleFailed<QuitResult, &S::quitFinishedAction>},
        {"_OpenShortLinkSucceed", &N::HandleSucceed<OpenShortLinkResult, &S::openShortLinkFinishedAction>},
        {"_OpenShortLinkFailed", &N::HandleFailed<OpenShortLinkResult, &S::openShortLinkFinishedAction>},
        {"_CheckAnnouncementsSucceed",
         &N::HandleSucceed<CheckAnnouncementsResult, &S::checkAnnouncementsFinishedAction>},
        {"_CheckAnnouncementsFailed",
         &N::HandleFailed<CheckAnnouncementsResult, &S::checkAnnouncementsFinishedAction>},
        {"_OpenAnnouncementsSucceed",
         &N::HandleSucceed<OpenAnnouncementsResult, &S::openAnnouncementsFinishedAction>},
        {"_OpenAnnouncementsFailed",
         &N::HandleFailed<OpenAnnouncementsResult, &S::openAnnouncementsFinishedAction>},
        {"_ComplainSucceed", &N::HandleSucceed<ComplainResult, &S::complainFinishedAction>},
        {"_ComplainFailed", &N::HandleFailed<ComplainResult, &S::complainFinishedAction>},
        {"_RedeemGiftCodeSucceed", &N::HandleSucceed<RedeemGiftCodeResult, &S::redeemGiftCodeFinishedAction>},
        {"_RedeemGiftCodeFailed", &N::HandleFailed<RedeemGiftCodeResult, &S::redeemGiftCodeFinishedAction>},
    });
    // The table is a function-local static, built on the first call and shared by all instances,
    // so the pointer stays valid after the component is destroyed.
    return &table;
}

}  // namespace Velkin::Platform

namespace {

// Constructed during static initialisation. It passes only the address of ResetForTests, so
// registering neither builds the state nor opens the Java class.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Sdk, "NativeAndroid",
                                       &Velkin::Platform::NativeAndroid::ResetForTests};

}  // namespace
