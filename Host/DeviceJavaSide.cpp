#include "Host/DeviceJavaSide.h"

#include "Host/DeviceBuildFacts.h"
#include "Host/DeviceSdkWrapper.h"
#include "Host/DeviceUtilInterface.h"
#include "Host/HostSettings.h"
#include "Platform/Java/InProcessJavaBackend.h"

namespace Host {

DeviceJavaSide::DeviceJavaSide(const HostSettings& settings)
    : backend_(Java::InProcessJavaBackend::Install()),
      utilInterface_(DeviceUtilInterface::Create(settings.platformCode, settings.loadFileFolder)),
      sdkWrapper_(std::make_shared<DeviceSdkWrapper>(settings)),
      build_(DeviceBuildFacts::Build(settings.app.deviceModel)),
      buildVersion_(DeviceBuildFacts::Version()) {
    backend_->RegisterClass(utilInterface_);
    backend_->RegisterClass(sdkWrapper_);
    backend_->RegisterClass(build_);
    backend_->RegisterClass(buildVersion_);
}

int DeviceJavaSide::storeJumps() const { return utilInterface_->storeJumps(); }

DeviceJavaSide::~DeviceJavaSide() {
    backend_->UnregisterClass(utilInterface_);
    backend_->UnregisterClass(sdkWrapper_);
    backend_->UnregisterClass(build_);
    backend_->UnregisterClass(buildVersion_);
}

}  // namespace Host
