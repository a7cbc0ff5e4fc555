// Resource version lookup.
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

std::string ready::GetRandomParam() const { return "?t=0"; }

void ready::OnLoadSuitableResVersion(Engine::MonoBehaviour* /*host*/) { LogUtils::Log("OnLoadSuitableResVersion"); }
