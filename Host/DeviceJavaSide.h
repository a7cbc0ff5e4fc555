#pragma once

// The host's device-like Java side: installs the in-process Java backend and registers the
// classes the system calls (the makers' utility interface, the publisher SDK's wrapper, the
// Android build facts), answering as a device configured by the host's settings would.
//
//   Host::DeviceJavaSide java(settings);   // before the engine boots; lives as long as the app

#include <memory>

namespace Java {
class InProcessJavaBackend;
}

namespace Host {

struct HostSettings;
class DeviceUtilInterface;
class DeviceSdkWrapper;
class DeviceBuildFacts;

class DeviceJavaSide {
public:
    explicit DeviceJavaSide(const HostSettings& settings);
    ~DeviceJavaSide();
    DeviceJavaSide(const DeviceJavaSide&) = delete;
    DeviceJavaSide& operator=(const DeviceJavaSide&) = delete;

    Java::InProcessJavaBackend& backend() const { return *backend_; }
    // How often the launcher sent the player to the app store (the utility interface's jump).
    int storeJumps() const;

private:
    std::shared_ptr<Java::InProcessJavaBackend> backend_;
    std::shared_ptr<DeviceUtilInterface> utilInterface_;
    std::shared_ptr<DeviceSdkWrapper> sdkWrapper_;
    std::shared_ptr<DeviceBuildFacts> build_;
    std::shared_ptr<DeviceBuildFacts> buildVersion_;
};

}  // namespace Host
