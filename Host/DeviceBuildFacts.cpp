/*
 * Answers reads of static Java fields on the desktop from a map given at construction, with one
 * object for each Java class it represents. Build and Version make those objects, taking class and
 * field names from the wrapper code's own constants so that both sides agree. Lookups that fail,
 * and method calls of whatever kind, end in a JavaException worded like the Java runtime's own
 * error.
 */
#include "Host/DeviceBuildFacts.h"

#include <fmt/format.h>

#include "Platform/Java/JavaException.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace Host {

namespace {

// The API level the desktop reports: a current device's.
constexpr int32_t kSdkInt = 33;

}  // namespace

std::shared_ptr<DeviceBuildFacts> DeviceBuildFacts::Build(const std::string& model) {
    using ThirdParty::Extensions::Utils;
    // The manufacturer is fixed, while the model is whatever the caller passes.
    return std::make_shared<DeviceBuildFacts>(std::string(Utils::kBuildClass),
                                              std::map<std::string, Java::JavaValue, std::less<>>{
                                                  {Utils::kManufacturerField, Java::ToJavaValue("Desktop")},
                                                  {Utils::kModelField, Java::ToJavaValue(model)}});
}

std::shared_ptr<DeviceBuildFacts> DeviceBuildFacts::Version() {
    using ThirdParty::ThirdPartyWrapper;
    return std::make_shared<DeviceBuildFacts>(
        std::string(ThirdPartyWrapper::kBuildVersionClass),
        std::map<std::string, Java::JavaValue, std::less<>>{
            {ThirdPartyWrapper::kSdkIntField, Java::JavaValue(kSdkInt)}});
}

// These objects carry fields only, so the receiver is ignored, and the arguments serve just to
// spell the signature in the message.
Java::InProcessJavaAnswer DeviceBuildFacts::Invoke(const Java::InProcessJavaObject*,
                                                   const std::string& method,
                                                   std::span<const Java::JavaValue> args,
                                                   Java::JavaType result) {
    throw Java::JavaException(fmt::format("java.lang.NoSuchMethodError: no static method \"{}{}\" in {}",
                                          method, Java::JavaSignature(args, result), name_));
}

Java::InProcessJavaAnswer DeviceBuildFacts::ReadStaticField(const std::string& field,
                                                            Java::JavaType type) const {
    auto found = fields_.find(field);
    // Name and type must both match, as in a JNI field lookup: asking for the model, stored from a
    // string, as an integer fails just as an unknown name does.
    if (found == fields_.end() || Java::TypeOf(found->second) != type) {
        throw Java::JavaException(
            fmt::format("java.lang.NoSuchFieldError: no static field \"{}\" of type {} in {}", field,
                        Java::JavaTypeName(type), name_));
    }
    return found->second;
}

}  // namespace Host
