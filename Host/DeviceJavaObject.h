#pragma once

// An instance on the host's device-like Java side: the singleton a device-like class hands out.
// It names its class and reaches it while the class lives.

#include <memory>
#include <string>

#include "Platform/Java/InProcessJavaObject.h"

namespace Host {

class DeviceJavaObject final : public Java::InProcessJavaObject {
public:
    explicit DeviceJavaObject(std::weak_ptr<Java::InProcessJavaClass> javaClass, std::string className)
        : javaClass_(std::move(javaClass)), className_(std::move(className)) {}

    const std::string& ClassName() const override { return className_; }
    std::shared_ptr<Java::InProcessJavaClass> JavaClass() const override { return javaClass_.lock(); }

private:
    std::weak_ptr<Java::InProcessJavaClass> javaClass_;
    std::string className_;
};

}  // namespace Host
