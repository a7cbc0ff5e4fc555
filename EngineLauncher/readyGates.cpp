// App version gates and store update.
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

void ready::StartStepByUpdateRes() {
    ++nUpdateResSteps_;
    LogUtils::Log("StartStepByUpdateRes");
}
