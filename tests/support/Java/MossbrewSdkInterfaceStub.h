#pragma once

// Stand-in for the makers' Java utility interface, "com.ferncrest.mossbrew.utils.SDKInterface",
// on the in-process Java side: a class whose static "getInstance" answers one singleton, with
// the instance methods the launcher calls:
//   void InitUtils()                     records
//   void InitSDK(String, boolean)        records (AnswerInitSDK makes it post the start-up replies)
//   int GetPlatform()                    0 until SetPlatform
//   byte[] LoadFile(String)              the bytes given to SetFile for that path, else null
//   void JumpToAppStore(String, String)  records
// More methods can be declared on Class() (the game may call others).
//
// Replies are engine messages: InitSDKResult and InitNotchFitModeResult on "ThirdPartyWrapper",
// packed as two-digit field count, then per field a four-digit length and the text;
// InitSDKSuccess and InitSDKFail on the splash object "CI".
//
//   auto backend = Java::InProcessJavaBackend::Install();
//   Java::MossbrewSdkInterfaceStub utils(*backend);
//   utils.SetPlatform(700);
//   utils.SetFile("android/clr/eg1.bin", bytes);
//   utils.AnswerInitSDK(true);
//   utils.PostInitNotchFitModeResult(true, 120, 80);   // "03" "0001" "1" "0003" "120" "0002" "80"
//
// Lifetime: registers on construction, unregisters on destruction; the backend must outlive the
// stub. Threading: as ScriptedJavaClass; SetFile and Post* may run on any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/CI.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "tests/support/Java/ScriptedJavaClass.h"

namespace Java {

class MossbrewSdkInterfaceStub {
public:
    static constexpr std::string_view kClassName = ThirdParty::ThirdPartyWrapper::kUtilInterfaceClass;
    static constexpr std::string_view kWrapperObject = ThirdParty::ThirdPartyWrapper::kObjectName;
    static constexpr std::string_view kSplashObject = CI::kObjectName;

    explicit MossbrewSdkInterfaceStub(InProcessJavaBackend& backend);
    ~MossbrewSdkInterfaceStub();
    MossbrewSdkInterfaceStub(const MossbrewSdkInterfaceStub&) = delete;
    MossbrewSdkInterfaceStub& operator=(const MossbrewSdkInterfaceStub&) = delete;

    ScriptedJavaClass& Class() const { return *class_; }
    const std::shared_ptr<ScriptedJavaObject>& Instance() const { return instance_; }
    // The static "getInstance".
    ScriptedJavaMethod& GetInstanceMethod() const {
        return class_->StaticMethod(ThirdParty::ThirdPartyWrapper::kGetInstanceMethod);
    }
    // An instance method of the singleton.
    ScriptedJavaMethod& Method(std::string_view name) const { return class_->Method(name); }

    // Calls of the instance methods (getInstance calls are in Class().Calls()).
    std::vector<JavaCall> CallsTo(std::string_view method) const { return class_->CallsTo(method); }
    size_t CallCount(std::string_view method) const { return class_->CallCount(method); }

    // false: "getInstance" answers null, as when the Java side has no singleton yet.
    void SetInstanceAvailable(bool available);
    void SetPlatform(int32_t platformCode);
    void SetFile(std::string path, ByteArray bytes);
    void RemoveFile(std::string_view path);

    // From now on "InitSDK" answers the start-up: on success InitSDKResult with 1 and
    // InitSDKSuccess on the splash object; on failure InitSDKResult with 2 and InitSDKFail.
    void AnswerInitSDK(bool success);

    void PostInitSDKResult(int32_t resultCode) const;
    void PostInitNotchFitModeResult(bool notchFit, int32_t width, int32_t height) const;
    void PostInitSDKSuccess(std::string text = {}) const;
    void PostInitSDKFail() const;

    // The packed reply text of these fields. Lengths count UTF-16 code units of each field's
    // UTF-8 text. More than 99 fields or a field longer than 9999 units raise std::invalid_argument.
    static std::string Pack(const std::vector<std::string>& fields);

private:
    struct Files;

    InProcessJavaBackend& backend_;
    std::shared_ptr<ScriptedJavaClass> class_;
    std::shared_ptr<ScriptedJavaObject> instance_;
    std::shared_ptr<Files> files_;
};

}  // namespace Java
