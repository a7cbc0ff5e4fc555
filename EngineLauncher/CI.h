#pragma once

// The boot splash of the first scene and the launcher's static utilities.
//
// Scene: the component sits on an object named "CI", the name the makers' Java utility
// interface sends its start-up replies to; it must stay active while the splash runs. Its four
// fields are filled by the scene before the object wakes:
//   ci     root of the splash screen, active while the splash shows;
//   spr    logo 1, shown for the first second;
//   spr2   logo 2, shown next and faded out by writing the remaining fade time as its alpha;
//   ready  root of the launcher screen, carrying the launcher component, turned on at the end.
// A field the scene left empty (or whose object is gone) is logged once at error level and its
// step is skipped.
//
// First wake in a process: creates the persistent ThirdPartyWrapper (which sends "InitUtils"),
// sends "InitSDK"("", false) without waiting, shows logo 1 for one second of game time, then
// fades logo 2 over 1.5 seconds (alpha = time left, so it starts above 1 and ends at or just
// below 0) and turns the launcher root on in the first frame that finds no time left. Every
// later wake (the game returned to the first scene) turns the launcher root on at once: no Java
// call, no second wrapper, no splash.
//
//   with a frame delta of 0.25 s: wait 1 s, then alphas 1.25, 1.0, 0.75, 0.5, 0.25, 0.0 on six
//   frames, and the launcher root turns on in the frame after the 0.0.
//
// The static operations are open to the launcher stages and the game. Java calls go through
// ThirdPartyWrapper's one implementation and never raise. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MessageTable.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/SpriteRenderer.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

class CI final : public Engine::MonoBehaviour {
public:
    static constexpr std::string_view kObjectName = "CI";
    // The utility interface's methods the splash calls and the replies it sends to this object.
    static constexpr char kInitSDKMethod[] = "InitSDK";
    static constexpr char kJumpToAppStoreMethod[] = "JumpToAppStore";
    static constexpr char kInitSDKSuccessReply[] = "InitSDKSuccess";
    static constexpr char kInitSDKFailReply[] = "InitSDKFail";
    static constexpr float kLogoSeconds = 1.0f;
    static constexpr float kFadeSeconds = 1.5f;

    CI() = default;

    Engine::WeakRef<Engine::GameObject> ci;
    Engine::WeakRef<Engine::SpriteRenderer> spr;
    Engine::WeakRef<Engine::SpriteRenderer> spr2;
    Engine::WeakRef<Engine::GameObject> ready;

    // Platform start-up: once per process the wrapper and "InitSDK"; when already done, the
    // start-up success handler at once.
    void InitSDK();
    // The Java side's start-up replies on the splash object (also run by InitSDK when the
    // platform was started before): a success sets up the launch funnel through the wrapper
    // (creating it when absent), whatever the text says; a failure logs "InitSDKFail" at error
    // level and tells the wrapper. Neither stops the splash or the launcher.
    void InitSDKSuccess(const std::string& strMsg);
    void InitSDKFail();
    // The replies "InitSDKSuccess" and "InitSDKFail" as messages to this object.
    const Engine::MessageTable* GetMessageTable() const override;
    bool IsLogSDK() const { return false; }
    // Nothing to keep alive for the hot-loaded game in this build.
    void EmptyFunc() {}

    template <Java::JavaArgument... Args>
    static void CallJava(std::string_view methodName, Args&&... parms) {
        ThirdParty::ThirdPartyWrapper::CallJava(methodName, std::forward<Args>(parms)...);
    }
    static void CallJava(std::string_view methodName, std::span<const Java::JavaValue> parms) {
        ThirdParty::ThirdPartyWrapper::CallJava(methodName, parms);
    }
    template <Java::JavaResult T, Java::JavaArgument... Args>
    static T CallJavaWithReturn(std::string_view methodName, Args&&... parms) {
        return ThirdParty::ThirdPartyWrapper::CallJavaWithReturn<T>(methodName, std::forward<Args>(parms)...);
    }
    template <Java::JavaResult T>
    static T CallJavaWithReturn(std::string_view methodName, std::span<const Java::JavaValue> parms) {
        return ThirdParty::ThirdPartyWrapper::CallJavaWithReturn<T>(methodName, parms);
    }

    // The native unpack entry (NativeUnpackLibrary); raises when the library or entry is missing.
    static int32_t TOOLUnCompress(const std::string& strSrcFile, const std::string& strDestDire);

    // Parses UTF-8 bytes (a leading byte-order mark skipped) as an XML document. Absent bytes
    // give a null root and false; a text the reader rejects raises std::runtime_error. The
    // reader resolves no DTD or external entity.
    static bool TryParse(std::optional<std::span<const uint8_t>> bytes,
                         std::unique_ptr<pugi::xml_document>& root);
    // UTF-8 text without one leading byte-order mark; ill-formed bytes become U+FFFD; absent
    // stays absent.
    static std::optional<std::string> GetUTF8StringWithoutBom(std::optional<std::span<const uint8_t>> buffer);
    // The attribute's text with each backslash-n turned into a newline; "" for a null node or a
    // missing attribute.
    static std::string GetString(const pugi::xml_node& node, std::string_view name);
    // The attribute as a decimal 32-bit integer; 0 for a null node, a missing attribute or a text
    // that is not one.
    static int32_t GetInt(const pugi::xml_node& node, std::string_view name);

    // True when the network is reached over a local-area link (Wi-Fi or cable).
    static bool IsWIFI();
    // The MD5 digest as 32 lower-case hexadecimal digits.
    static std::string Md5HashByBytes(std::span<const uint8_t> bytes);
    static void JumpToAppStore(const std::string& url, const std::string& marketPkg);
    static void ApplicationQuit();
    // Whether the channel brings its own exit dialog (the publisher reports its quit feature);
    // false while no platform wrapper exists. The publisher's errors reach the caller.
    static bool IsChannelHasExitDialog();

    // Forgets that the platform was started in this process (tests).
    static void ResetForTests();

protected:
    void Awake() override;

private:
    // The message form of InitSDKFail, whose reply carries no text.
    void OnInitSDKFail(const std::string& strMsg);

    Engine::Routine ShowCI();
    void OnCIDone();

    // The object behind a field, or null after logging (once per field) that it is missing.
    Engine::GameObject* Require(const Engine::WeakRef<Engine::GameObject>& field, const char* name);
    Engine::SpriteRenderer* Require(const Engine::WeakRef<Engine::SpriteRenderer>& field, const char* name);
    void ReportMissing(const char* name);

    static bool& InitSDKFlag();

    std::unordered_set<std::string> reportedMissing_;
};
