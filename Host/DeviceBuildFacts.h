#pragma once

// A class of static fields on the device-like Java side: "android.os.Build" (MANUFACTURER,
// MODEL) and "android.os.Build$VERSION" (SDK_INT), as a desktop reports them.

#include <map>
#include <memory>
#include <string>

#include "Platform/Java/InProcessJavaClass.h"

namespace Host {

class DeviceBuildFacts final : public Java::InProcessJavaClass {
public:
    // The "android.os.Build" class of a device of this model.
    static std::shared_ptr<DeviceBuildFacts> Build(const std::string& model);
    // The "android.os.Build$VERSION" class.
    static std::shared_ptr<DeviceBuildFacts> Version();

    DeviceBuildFacts(std::string name, std::map<std::string, Java::JavaValue, std::less<>> fields)
        : name_(std::move(name)), fields_(std::move(fields)) {}

    const std::string& Name() const override { return name_; }
    Java::InProcessJavaAnswer Invoke(const Java::InProcessJavaObject* instance, const std::string& method,
                                     std::span<const Java::JavaValue> args, Java::JavaType result) override;
    Java::InProcessJavaAnswer ReadStaticField(const std::string& field, Java::JavaType type) const override;

private:
    std::string name_;
    std::map<std::string, Java::JavaValue, std::less<>> fields_;
};

}  // namespace Host
