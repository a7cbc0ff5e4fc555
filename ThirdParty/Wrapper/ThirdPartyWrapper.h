#pragma once

// The process-wide platform wrapper: a component on the persistent scene object
// "ThirdPartyWrapper", the name the makers' Java utility interface addresses its replies to.
// It is the one place that calls that interface, holds the notch-fit facts and the Android API
// level that its replies deliver, and opens URLs and quits for the launcher and the game.
//
//   ThirdPartyWrapper::CallJava("JumpToAppStore", url, marketPkg);
//   int32_t platform = ThirdPartyWrapper::CallJavaWithReturn<int32_t>("GetPlatform");
//   ThirdPartyWrapper::Instance()->NotchFit();
//
// Lifetime: the scene model owns the object; `Instance` creates it on first use (or after the
// object was destroyed) and every `CreateNew` replaces it. The component pointer that `Instance`
// returns is valid for the current call; keep an Engine::WeakRef across frames.
//
// Java calls: each call opens the class "com.ferncrest.mossbrew.utils.SDKInterface", takes the
// singleton from its static "getInstance" and calls the named instance method with the boxed
// arguments; both handles are released on every path (the singleton first). No failure reaches
// the caller: a missing class or method, a null singleton, a Java exception or a result of
// another kind is logged once as "CallJava " + its message on the engine's error channel, and
// the typed form returns the default of T (0, false, an absent text or byte array, a null
// object).
//
// Certificates: creating the wrapper installs its validation callback into the process-wide
// Engine::ServerCertificatePolicy; it accepts a server certificate only when the platform found
// no policy error.
//
// Start-up replies: the Java side sends "InitSDKResult" (one packed field, the result code) and
// "InitNotchFitModeResult" (packed: notch flag, width, height) to this object; see
// Utils::UnPackageParam. A result of ConstDefs::OPT_RESULT_SUCCESS runs InitSDKSuccess, which
// sets up the launch funnel (TDAnalyticsWrapper::Init) every time it is reached: a start reported
// both here and on the splash object sets it up twice. Other codes and unreadable replies do
// nothing. The notch reply also reads the Android API level; a failed read is logged and keeps
// the earlier level.
//
// Publisher SDK forwards (through Velkin::VelkinSDK):
//   - GetChannelName, GetChannelID, GetVariant, IsUpdateGameAvailable, IsChannelHasExitDialog
//     and QuitGame let the SDK's errors reach the caller;
//   - UpdateGame and GetDownloadUrl catch an error raised while sending, log its full text at
//     the EXCEPTION level and answer at once through `fail`, or `action` with "".
// The SDK keeps one pending callback per kind, so a newer request takes over an older one's
// reply; each request's callbacks run at most once even if its reply came twice. Callbacks may
// be empty (skipped). Errors raised by the caller's own callbacks are not caught here.
//
//   ThirdPartyWrapper::Instance()->UpdateGame([] { Store(); }, [] { ShowTip(); });
//   ThirdPartyWrapper::Instance()->GetDownloadUrl([](const std::optional<std::string>& url) {
//       if (url && !url->empty()) ThirdPartyWrapper::OpenURL(*url);
//   });
//
// Threading: main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Engine/MessageTable.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/AndroidJavaObject.h"
#include "Platform/Java/JavaValue.h"

namespace ThirdParty {

class ThirdPartyWrapper final : public Engine::MonoBehaviour {
public:
    static constexpr std::string_view kObjectName = "ThirdPartyWrapper";
    static constexpr std::string_view kUtilInterfaceClass = "com.ferncrest.mossbrew.utils.SDKInterface";
    // The utility interface's Java names: its singleton accessor, its methods and the replies it
    // sends to this object.
    static constexpr char kGetInstanceMethod[] = "getInstance";
    static constexpr char kInitUtilsMethod[] = "InitUtils";
    static constexpr char kGetPlatformMethod[] = "GetPlatform";
    static constexpr char kLoadFileMethod[] = "LoadFile";
    static constexpr char kInitSDKResultReply[] = "InitSDKResult";
    static constexpr char kInitNotchFitModeResultReply[] = "InitNotchFitModeResult";
    // The Java class and field the device's API level is read from.
    static constexpr std::string_view kBuildVersionClass = "android.os.Build$VERSION";
    static constexpr char kSdkIntField[] = "SDK_INT";

    ThirdPartyWrapper();

    // The live wrapper, created (with its "InitUtils" call) when there is none.
    static ThirdPartyWrapper* Instance();
    // Destroys a still-live earlier wrapper object, then creates the persistent object
    // "ThirdPartyWrapper" with a new wrapper, calls "InitUtils" and installs the certificate
    // callback. Two live objects of that name would split the Java replies between them.
    static ThirdPartyWrapper* CreateNew();
    // Destroys the wrapper's object, if there is one; the next Instance makes a fresh one.
    static void CleanUp();

    static void CallJava(std::string_view methodName, std::span<const Java::JavaValue> parms);
    template <Java::JavaArgument... Args>
    static void CallJava(std::string_view methodName, Args&&... parms) {
        const std::array<Java::JavaValue, sizeof...(Args)> boxed{
            Java::ToJavaValue(std::forward<Args>(parms))...};
        CallJava(methodName, std::span<const Java::JavaValue>(boxed));
    }

    template <Java::JavaResult T>
    static T CallJavaWithReturn(std::string_view methodName, std::span<const Java::JavaValue> parms);
    template <Java::JavaResult T, Java::JavaArgument... Args>
    static T CallJavaWithReturn(std::string_view methodName, Args&&... parms) {
        const std::array<Java::JavaValue, sizeof...(Args)> boxed{
            Java::ToJavaValue(std::forward<Args>(parms))...};
        return CallJavaWithReturn<T>(methodName, std::span<const Java::JavaValue>(boxed));
    }

    // Asks the engine to end the application, with no confirmation.
    static void ApplicationQuit();
    // Hands the URL unchanged to the engine's opener (one argument, never through a shell).
    static void OpenURL(const std::string& url);

    // The certificate decision: accept exactly when the platform found no policy error.
    bool MyRemoteCertificateValidationCallback(const Engine::ServerCertificateCheck& check) const;

    // The start-up result reply: field 0 equal to OPT_RESULT_SUCCESS runs InitSDKSuccess.
    void InitSDKResult(const std::string& strParam);
    // The platform started: sets up the launch funnel (again, if it ran before).
    void InitSDKSuccess();
    // The platform did not start; nothing to do on this side.
    void InitSDKFail();
    // The notch reply: flag, width and height (false and 0 when missing), then the API level.
    void InitNotchFitModeResult(const std::string& strParam);

    // The distribution channel's name; there is no separate channel id, so both are the distro.
    std::optional<std::string> GetChannelName() const;
    std::optional<std::string> GetChannelID() const;
    std::optional<std::string> GetVariant() const;
    bool IsUpdateGameAvailable() const;
    bool IsChannelHasExitDialog() const;
    // The store update; later, at most one of the two: `success` for a successful reply, `fail`
    // for any other (or at once when sending fails).
    void UpdateGame(std::function<void()> success, std::function<void()> fail) const;
    // The SDK's exit flow; the app quits when it answers with success. All calls share one
    // SDK callback.
    void QuitGame() const;
    // Later, at most one call of `action`: the record's URL (absent when the reply had no
    // record) on success; "" on failure (then one error line "GetDownloadUrl failed: " + the
    // error's message) or at once when sending fails.
    void GetDownloadUrl(std::function<void(const std::optional<std::string>&)> action) const;

    bool NotchFit() const { return bNotchFit; }
    int32_t NotchFitWidth() const { return nNotchFitWidth; }
    int32_t NotchFitHeight() const { return nNotchFitHeight; }
    // The Android API level; -1 until the Java side reported it.
    int32_t SDK_INT() const { return nSdkInt; }

    // The Java replies this object receives: InitSDKResult and InitNotchFitModeResult.
    const Engine::MessageTable* GetMessageTable() const override;

    // Forgets the wrapper (tests; the engine reset destroys its object).
    static void ResetForTests();

private:
    // The start-up call and the certificate callback; errors are logged and creation goes on.
    void InitSDK();

    template <Java::JavaResult T>
    static T CallOnSingleton(std::string_view methodName, std::span<const Java::JavaValue> parms);
    static void LogCallJavaFailure(std::string_view message);
    static bool AcceptsCertificate(const Engine::ServerCertificateCheck& check);
    static Engine::WeakRef<ThirdPartyWrapper>& InstanceSlot();

    bool bNotchFit = false;
    int32_t nNotchFitWidth = 0;
    int32_t nNotchFitHeight = 0;
    int32_t nSdkInt = -1;
};

template <Java::JavaResult T>
T ThirdPartyWrapper::CallOnSingleton(std::string_view methodName, std::span<const Java::JavaValue> parms) {
    // Declaration order makes the singleton's handle go back before the class handle, on the
    // normal path and when a call raises.
    Java::AndroidJavaClass javaClass{std::string(kUtilInterfaceClass)};
    Java::AndroidJavaObject singleton = javaClass.CallStatic<Java::AndroidJavaObject>(kGetInstanceMethod);
    if (singleton.IsNull())
        throw Java::JavaException(std::string(kUtilInterfaceClass) + ".getInstance returned null");
    return singleton.Call<T>(methodName, parms);
}

template <Java::JavaResult T>
T ThirdPartyWrapper::CallJavaWithReturn(std::string_view methodName, std::span<const Java::JavaValue> parms) {
    try {
        return CallOnSingleton<T>(methodName, parms);
    } catch (const std::exception& error) {
        LogCallJavaFailure(error.what());
    } catch (...) {
        LogCallJavaFailure("unknown error");
    }
    if constexpr (!std::is_void_v<T>) return T{};
}

}  // namespace ThirdParty
