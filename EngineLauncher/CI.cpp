/*
 * Runs the start-up splash as a coroutine and offers static helpers for Java calls, XML reading
 * and platform queries. The first wake in a process starts the platform, shows the two logos and
 * then swaps the splash for the launcher screen; a process-wide flag makes later wakes go straight
 * to that swap. The Java replies arrive through the message table and go to the platform wrapper,
 * and the splash does not wait for them.
 */
#include "EngineLauncher/CI.h"

#include <fmt/format.h>

#include <stdexcept>

#include "EngineLauncher/NativeUnpackLibrary.h"
#include "Platform/Crypto/Md5.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::ThirdPartyWrapper;
using ThirdParty::Extensions::LogUtils;

// The flag lives in a function static and is returned by reference, so callers both read and write
// it. It outlasts any one component, which is how a second CI object knows that the platform was
// started.
bool& CI::InitSDKFlag() {
    static bool bInitSDK = false;
    return bInitSDK;
}

void CI::ResetForTests() { InitSDKFlag() = false; }

void CI::Awake() {
    // This test has to come before InitSDK, which sets the flag; after it, even the first wake
    // would skip the splash.
    if (InitSDKFlag()) {
        OnCIDone();
        return;
    }
    InitSDK();
    if (Engine::GameObject* splash = Require(ci, "ci")) splash->SetActive(true);
    if (Engine::GameObject* launcher = Require(ready, "ready")) launcher->SetActive(false);
    StartCoroutine(ShowCI());
}

void CI::InitSDK() {
    if (InitSDKFlag()) {
        InitSDKSuccess(std::string());
        return;
    }
    // The flag is set before the calls, so an InitSDK made while they run takes the early branch.
    // It means started, not succeeded: a failure reply leaves it set.
    InitSDKFlag() = true;
    ThirdPartyWrapper::CreateNew();
    CallJava(kInitSDKMethod, std::string(), false);
}

// The table is built on the first call and shared by all CI objects. Both replies carry a text, so
// the failure reply is routed to OnInitSDKFail, which drops it.
const Engine::MessageTable* CI::GetMessageTable() const {
    static const auto table = Engine::MessageTable::Of<CI>({
        {kInitSDKSuccessReply, &CI::InitSDKSuccess},
        {kInitSDKFailReply, &CI::OnInitSDKFail},
    });
    return &table;
}

void CI::InitSDKSuccess(const std::string& /*strMsg*/) {
    // The reply's text carries nothing this side reads.
    ThirdPartyWrapper::Instance()->InitSDKSuccess();
}

void CI::InitSDKFail() {
    LogUtils::LogError("InitSDKFail");
    ThirdPartyWrapper::Instance()->InitSDKFail();
}

void CI::OnInitSDKFail(const std::string& /*strMsg*/) { InitSDKFail(); }

// Each step fetches its object again through Require, because a scene object may disappear while
// the coroutine is suspended.
Engine::Routine CI::ShowCI() {
    if (Engine::SpriteRenderer* logo2 = Require(spr2, "spr2")) logo2->gameObject()->SetActive(false);
    co_await Engine::WaitForSeconds(kLogoSeconds);

    if (Engine::SpriteRenderer* logo1 = Require(spr, "spr")) logo1->gameObject()->SetActive(false);
    if (Engine::SpriteRenderer* logo2 = Require(spr2, "spr2")) logo2->gameObject()->SetActive(true);
    float t = kFadeSeconds;
    Engine::Color targetColor = Engine::Color::white();
    // The alpha is the fade time left itself: above 1 (opaque) for the first half second, then
    // falling to 0 or just below over the last second.
    do {
        // Time is taken off before the alpha is written, so the full 1.5 is never shown. With
        // frames of 0.4 s the alphas are 1.1, 0.7, 0.3 and about -0.1.
        t -= static_cast<float>(Engine::Time::deltaTime());
        targetColor.a = t;
        if (Engine::SpriteRenderer* logo2 = Require(spr2, "spr2")) logo2->SetColor(targetColor);
        // The wait stands before the loop test, so the last alpha, zero or below, gets its own
        // frame before the launcher appears.
        co_await Engine::NextFrame();
    } while (t > 0);
    OnCIDone();
}

void CI::OnCIDone() {
    if (Engine::GameObject* splash = Require(ci, "ci")) splash->SetActive(false);
    if (Engine::GameObject* launcher = Require(ready, "ready")) launcher->SetActive(true);
}

// The insert fails for a name already reported, which keeps the fade loop from logging the same
// empty field on each frame. The set belongs to the component, so a new CI object reports again.
void CI::ReportMissing(const char* name) {
    if (!reportedMissing_.insert(name).second) return;
    LogUtils::LogError(fmt::format("CI: the scene did not set '{}'; its step is skipped", name));
}

Engine::GameObject* CI::Require(const Engine::WeakRef<Engine::GameObject>& field, const char* name) {
    if (Engine::GameObject* object = field.get()) return object;
    ReportMissing(name);
    return nullptr;
}

// The callers go on to use the renderer's game object, so a renderer whose object is no longer
// valid counts as missing too.
Engine::SpriteRenderer* CI::Require(const Engine::WeakRef<Engine::SpriteRenderer>& field, const char* name) {
    Engine::SpriteRenderer* renderer = field.get();
    if (renderer != nullptr && Engine::Object::IsValid(renderer->gameObject())) return renderer;
    ReportMissing(name);
    return nullptr;
}

int32_t CI::TOOLUnCompress(const std::string& strSrcFile, const std::string& strDestDire) {
    return NativeUnpackLibrary::TOOLUnCompress(strSrcFile, strDestDire);
}

std::optional<std::string> CI::GetUTF8StringWithoutBom(std::optional<std::span<const uint8_t>> buffer) {
    if (!buffer) return std::nullopt;
    return Engine::Utf8::DecodeWithoutBom(*buffer);
}

bool CI::TryParse(std::optional<std::span<const uint8_t>> bytes, std::unique_ptr<pugi::xml_document>& root) {
    // The root is cleared first and filled only after a successful parse, so it is null after
    // absent bytes and after an exception alike.
    root.reset();
    if (!bytes) return false;
    // The dereference holds because the bytes are present here, and the decoder gives no value
    // only for an absent buffer.
    const std::string text = *GetUTF8StringWithoutBom(bytes);
    auto document = std::make_unique<pugi::xml_document>();
    // load_buffer copies the text into the document, so the local string may end with this call. A
    // reported offset counts in the decoded text, after any byte-order mark was removed.
    const pugi::xml_parse_result result =
        document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        throw std::runtime_error(fmt::format("TryParse: {} at offset {}", result.description(),
                                             static_cast<long long>(result.offset)));
    }
    root = std::move(document);
    return true;
}

std::string CI::GetString(const pugi::xml_node& node, std::string_view name) {
    if (!node) return {};
    // pugixml wants a null-terminated name, which a string_view does not promise.
    const std::string key(name);
    const pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) return {};
    const std::string_view value = attribute.value();
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // The four characters a\nb become three, with a real newline in the middle. A backslash
        // before another character, or at the very end, is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += value[i];
        }
    }
    return text;
}

int32_t CI::GetInt(const pugi::xml_node& node, std::string_view name) {
    if (!node) return 0;
    const std::string key(name);
    const pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) return 0;
    // A result of 0 does not tell a written zero from a missing or malformed attribute.
    return Engine::CultureInfo::TryParseInt32(attribute.value(), Engine::CultureInfo::InvariantCulture())
        .value_or(0);
}

bool CI::IsWIFI() {
    return Engine::Application::internetReachability() ==
           Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

std::string CI::Md5HashByBytes(std::span<const uint8_t> bytes) { return Crypto::Md5::Hex(bytes); }

void CI::JumpToAppStore(const std::string& url, const std::string& marketPkg) {
    CallJava(kJumpToAppStoreMethod, url, marketPkg);
}

void CI::ApplicationQuit() { ThirdPartyWrapper::ApplicationQuit(); }

bool CI::IsChannelHasExitDialog() {
    const ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    return wrapper != nullptr && wrapper->IsChannelHasExitDialog();
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "CI", &CI::ResetForTests};

}  // namespace
