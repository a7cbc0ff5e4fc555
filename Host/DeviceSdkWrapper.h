#pragma once

// The publisher SDK's Java wrapper as the desktop device answers it, on the in-process Java side.
// Its static methods answer as a device with the SDK set up would:
//   Setup                   "_SetupSucceed" with super properties (distro and variant)
//   Quit                    "_QuitSucceed"
//   other requests          "_<Kind>Failed" with "UNKNOWN_ERROR": no such service on the desktop
//   GetDistro, GetVariant   the configured texts; GetSubvariant the configured channel
//   IsFeatureAvailable      true for the configured features
//   GetParameters           the analytics client's app id and receiver, the crash-report DSN
//   GetLoginInfo            null (nobody is logged in); other texts "", "[]" or "0"
// Replies are engine messages on "VelkinSDKAndroidBridge", delivered in the next frame.

#include <memory>
#include <set>
#include <string>

#include "Platform/Java/InProcessJavaClass.h"

namespace Host {

struct HostSettings;

class DeviceSdkWrapper final : public Java::InProcessJavaClass {
public:
    // The analytics parameters the wrapper hands over at start-up.
    static constexpr char kAnalyticsAppId[] = "launcher-host";
    static constexpr char kAnalyticsReceiver[] = "https://analytics.invalid/sync";
    // The crash-report client records in memory; its DSN names no real receiver.
    static constexpr char kCrashReportDsn[] = "https://desktop@crash.invalid/1";
    static constexpr char kDeviceId[] = "desktop-device";

    explicit DeviceSdkWrapper(const HostSettings& settings);

    const std::string& Name() const override { return name_; }
    Java::InProcessJavaAnswer Invoke(const Java::InProcessJavaObject* instance, const std::string& method,
                                     std::span<const Java::JavaValue> args, Java::JavaType result) override;
    Java::InProcessJavaAnswer ReadStaticField(const std::string& field, Java::JavaType type) const override;

private:
    std::string name_;
    std::string distro_;
    std::string variant_;
    std::string channel_;
    std::set<int32_t> features_;
};

}  // namespace Host
