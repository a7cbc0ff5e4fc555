#include "Host/DeviceUtilInterface.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineLauncher/CI.h"
#include "Host/DeviceJavaObject.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/JavaException.h"
#include "ThirdParty/Wrapper/ConstDefs.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

namespace Host {

namespace {

using ThirdParty::ThirdPartyWrapper;

std::optional<std::string> TextArg(std::span<const Java::JavaValue> args, size_t index) {
    if (index >= args.size()) return std::nullopt;
    const auto* text = std::get_if<std::optional<std::string>>(&args[index]);
    return text != nullptr ? *text : std::nullopt;
}

// A reply of one field, packed as the utility interface packs its replies: the field count in
// two digits, then each field's length in four digits and its text.
std::string PackOne(const std::string& field) { return fmt::format("01{:04}{}", field.size(), field); }

// A relative path of plain segments: no root, no "..", no ".", no backslash, no empty segment.
bool IsPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view segment(path.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::shared_ptr<DeviceUtilInterface> DeviceUtilInterface::Create(int platformCode,
                                                                 std::string loadFileFolder) {
    std::shared_ptr<DeviceUtilInterface> created(
        new DeviceUtilInterface(platformCode, std::move(loadFileFolder)));
    created->instance_ = std::make_shared<DeviceJavaObject>(created, created->name_);
    return created;
}

DeviceUtilInterface::DeviceUtilInterface(int platformCode, std::string loadFileFolder)
    : name_(ThirdPartyWrapper::kUtilInterfaceClass),
      platformCode_(platformCode),
      loadFileFolder_(std::move(loadFileFolder)) {}

Java::InProcessJavaAnswer DeviceUtilInterface::Invoke(const Java::InProcessJavaObject* instance,
                                                      const std::string& method,
                                                      std::span<const Java::JavaValue> args,
                                                      Java::JavaType result) {
    if (instance == nullptr) {
        if (method == ThirdPartyWrapper::kGetInstanceMethod && args.empty()) return instance_;
        throw Java::JavaException(fmt::format("java.lang.NoSuchMethodError: no static method \"{}{}\" in {}",
                                              method, Java::JavaSignature(args, result), name_));
    }
    if (method == ThirdPartyWrapper::kInitUtilsMethod) return Java::JavaValue();
    if (method == CI::kInitSDKMethod) {
        Engine::SendMessage(std::string(ThirdPartyWrapper::kObjectName),
                            ThirdPartyWrapper::kInitSDKResultReply,
                            PackOne(std::to_string(ThirdParty::Extensions::ConstDefs::OPT_RESULT_SUCCESS)));
        Engine::SendMessage(std::string(CI::kObjectName), CI::kInitSDKSuccessReply, "");
        return Java::JavaValue();
    }
    if (method == ThirdPartyWrapper::kGetPlatformMethod) return Java::JavaValue(int32_t{platformCode_});
    if (method == ThirdPartyWrapper::kLoadFileMethod) {
        std::optional<std::string> path = TextArg(args, 0);
        return Java::ToJavaValue(path ? LoadFile(*path) : std::optional<Java::ByteArray>());
    }
    if (method == CI::kJumpToAppStoreMethod) {
        ++storeJumps_;
        Engine::Debug::Log(fmt::format("JumpToAppStore \"{}\" \"{}\"",
                                       Engine::LogText::Escape(TextArg(args, 0).value_or("")),
                                       Engine::LogText::Escape(TextArg(args, 1).value_or(""))));
        return Java::JavaValue();
    }
    throw Java::JavaException(fmt::format("java.lang.NoSuchMethodError: no method \"{}{}\" in {}", method,
                                          Java::JavaSignature(args, result), name_));
}

Java::InProcessJavaAnswer DeviceUtilInterface::ReadStaticField(const std::string& field,
                                                               Java::JavaType) const {
    throw Java::JavaException(
        fmt::format("java.lang.NoSuchFieldError: no static field \"{}\" in {}", field, name_));
}

std::optional<Java::ByteArray> DeviceUtilInterface::LoadFile(const std::string& path) const {
    if (loadFileFolder_.empty() || !IsPlainRelativePath(path)) return std::nullopt;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::canonical(loadFileFolder_, error);
    if (error) return std::nullopt;
    std::filesystem::path file = std::filesystem::weakly_canonical(folder / path, error);
    if (error) return std::nullopt;
    // A link below the folder may still point outside it.
    auto [folderEnd, fileAt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (folderEnd != folder.end() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return Java::ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace Host
