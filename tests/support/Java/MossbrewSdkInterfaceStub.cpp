/*
 * Scripts one Java class and its singleton so that launcher code can call them through the
 * in-process backend. The constructor declares the methods and registers the class; the setters
 * then change what those methods answer. Replies travel separately as engine messages, sent at
 * once by the Post methods or attached to "InitSDK" by AnswerInitSDK, so that a later call
 * triggers them. The file table is shared between the stub and the "LoadFile" handler and is
 * guarded by its own mutex.
 */
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Wrapper/ConstDefs.h"

namespace Java {

using ThirdParty::ThirdPartyWrapper;
using ThirdParty::Extensions::ConstDefs;

// The transparent comparison std::less<> lets RemoveFile search with a string_view without
// building a string.
struct MossbrewSdkInterfaceStub::Files {
    std::mutex mutex;
    std::map<std::string, ByteArray, std::less<>> byPath;
};

// `instance_` is created from `class_`, so `class_` has to stay declared before it in the class.
MossbrewSdkInterfaceStub::MossbrewSdkInterfaceStub(InProcessJavaBackend& backend)
    : backend_(backend),
      class_(ScriptedJavaClass::Create(std::string(kClassName))),
      instance_(class_->NewObject()),
      files_(std::make_shared<Files>()) {
    constexpr JavaType S = JavaType::String;
    class_->DefineStaticMethod(ThirdPartyWrapper::kGetInstanceMethod, JavaType::Object, NoParameters())
        .Returns(instance_);
    class_->DefineMethod(ThirdPartyWrapper::kInitUtilsMethod, JavaType::Void, NoParameters());
    class_->DefineMethod(CI::kInitSDKMethod, JavaType::Void, std::vector{S, JavaType::Boolean});
    class_->DefineMethod(ThirdPartyWrapper::kGetPlatformMethod, JavaType::Int, NoParameters());
    class_->DefineMethod(CI::kJumpToAppStoreMethod, JavaType::Void, std::vector{S, S});
    // The handler holds the file table, not the stub, so a class that outlives the stub
    // (through a live handle) never reaches a destroyed object.
    class_->DefineMethod(ThirdPartyWrapper::kLoadFileMethod, JavaType::ByteArray, std::vector{S})
        .HandledBy([files = files_](const JavaCall& call) -> ScriptedResult {
            // A null path skips the search and gets the same answer as an unknown one, a null
            // array.
            std::optional<std::string> path = call.TextArg(0);
            std::lock_guard lock(files->mutex);
            auto found = path ? files->byPath.find(*path) : files->byPath.end();
            if (found == files->byPath.end()) return std::optional<ByteArray>();
            // The result is built before the lock is released, so a SetFile on another thread
            // can't change the bytes meanwhile.
            return found->second;
        });
    // Registration comes last, once the methods above are declared.
    backend_.RegisterClass(class_);
}

MossbrewSdkInterfaceStub::~MossbrewSdkInterfaceStub() { backend_.UnregisterClass(class_); }

// Only the answer of "getInstance" changes. `instance_` is kept, so turning it back on hands out
// the same object with the same id.
void MossbrewSdkInterfaceStub::SetInstanceAvailable(bool available) {
    if (available) {
        GetInstanceMethod().Returns(instance_);
    } else {
        GetInstanceMethod().Returns(nullptr);
    }
}

void MossbrewSdkInterfaceStub::SetPlatform(int32_t platformCode) {
    Method(ThirdPartyWrapper::kGetPlatformMethod).Returns(platformCode);
}

void MossbrewSdkInterfaceStub::SetFile(std::string path, ByteArray bytes) {
    std::lock_guard lock(files_->mutex);
    files_->byPath.insert_or_assign(std::move(path), std::move(bytes));
}

void MossbrewSdkInterfaceStub::RemoveFile(std::string_view path) {
    std::lock_guard lock(files_->mutex);
    if (auto found = files_->byPath.find(path); found != files_->byPath.end()) files_->byPath.erase(found);
}

void MossbrewSdkInterfaceStub::AnswerInitSDK(bool success) {
    ScriptedJavaMethod& initSdk = Method(CI::kInitSDKMethod);
    // Earlier posts are cleared first, so a second call replaces the scripted outcome instead of
    // adding to it. On success the packed text is "0100011": one field, length 1, text "1".
    initSdk.ClearPostsOnCall().PostsOnCall(
        std::string(kWrapperObject), ThirdPartyWrapper::kInitSDKResultReply,
        Pack({std::to_string(success ? ConstDefs::OPT_RESULT_SUCCESS : ConstDefs::OPT_RESULT_FAIL)}));
    if (success) {
        initSdk.PostsOnCall(std::string(kSplashObject), CI::kInitSDKSuccessReply, "");
    } else {
        initSdk.PostsOnCall(std::string(kSplashObject), CI::kInitSDKFailReply, "");
    }
}

// Sends the reply directly, with no "InitSDK" call needed, and takes any result code.
void MossbrewSdkInterfaceStub::PostInitSDKResult(int32_t resultCode) const {
    Engine::SendMessage(std::string(kWrapperObject), ThirdPartyWrapper::kInitSDKResultReply,
                        Pack({std::to_string(resultCode)}));
}

void MossbrewSdkInterfaceStub::PostInitNotchFitModeResult(bool notchFit, int32_t width,
                                                          int32_t height) const {
    Engine::SendMessage(std::string(kWrapperObject), ThirdPartyWrapper::kInitNotchFitModeResultReply,
                        Pack({notchFit ? "1" : "0", std::to_string(width), std::to_string(height)}));
}

void MossbrewSdkInterfaceStub::PostInitSDKSuccess(std::string text) const {
    Engine::SendMessage(std::string(kSplashObject), CI::kInitSDKSuccessReply, std::move(text));
}

void MossbrewSdkInterfaceStub::PostInitSDKFail() const {
    Engine::SendMessage(std::string(kSplashObject), CI::kInitSDKFailReply, "");
}

std::string MossbrewSdkInterfaceStub::Pack(const std::vector<std::string>& fields) {
    // The width in the format is only a minimum: 100 would print three digits and shift all that
    // follows, so larger counts are refused. The length check below does the same for four digits.
    if (fields.size() > 99)
        throw std::invalid_argument(fmt::format("{} fields do not fit a packed reply", fields.size()));
    std::string packed = fmt::format("{:02}", fields.size());
    for (const std::string& field : fields) {
        // Length and bytes can differ: "é" takes two bytes in UTF-8 but is announced as "0001". An
        // empty field adds just "0000".
        size_t length = Engine::Utf8::Utf16Length(field);
        if (length > 9999) {
            throw std::invalid_argument(
                fmt::format("a field of {} characters does not fit a packed reply", length));
        }
        packed += fmt::format("{:04}", length);
        packed += field;
    }
    return packed;
}

}  // namespace Java
