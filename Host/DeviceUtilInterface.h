#pragma once

// The makers' Java utility interface as a device answers it, on the in-process Java side. Its
// static "getInstance" hands out one singleton, whose methods answer:
//   InitUtils()                    nothing to set up on the desktop
//   InitSDK(String, boolean)       the platform started: "InitSDKResult" with the success code on
//                                  "ThirdPartyWrapper", then "InitSDKSuccess" on the splash "CI"
//   GetPlatform()                  the configured platform code
//   LoadFile(String)               the bytes of that file below the configured folder, else null
//                                  (a path that would leave the folder is refused)
//   JumpToAppStore(String, String) logs the store page a device would open
// Any other method raises java.lang.NoSuchMethodError, as a device without it would.

#include <memory>
#include <string>

#include "Platform/Java/InProcessJavaClass.h"

namespace Host {

class DeviceJavaObject;

class DeviceUtilInterface final : public Java::InProcessJavaClass,
                                  public std::enable_shared_from_this<DeviceUtilInterface> {
public:
    // `loadFileFolder` empty: "LoadFile" finds nothing.
    static std::shared_ptr<DeviceUtilInterface> Create(int platformCode, std::string loadFileFolder);

    const std::string& Name() const override { return name_; }
    Java::InProcessJavaAnswer Invoke(const Java::InProcessJavaObject* instance, const std::string& method,
                                     std::span<const Java::JavaValue> args, Java::JavaType result) override;
    Java::InProcessJavaAnswer ReadStaticField(const std::string& field, Java::JavaType type) const override;

    // How often "JumpToAppStore" was called: the host's exit status tells the store road apart.
    int storeJumps() const { return storeJumps_; }

    // The bytes "LoadFile" answers for this path, or nullopt.
    std::optional<Java::ByteArray> LoadFile(const std::string& path) const;

private:
    DeviceUtilInterface(int platformCode, std::string loadFileFolder);

    std::string name_;
    int platformCode_;
    std::string loadFileFolder_;
    std::shared_ptr<DeviceJavaObject> instance_;
    int storeJumps_ = 0;
};

}  // namespace Host
