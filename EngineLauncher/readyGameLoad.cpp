// Game-assembly loading and hand-over.
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

Engine::Routine ready::OnLoadGameAssembly() {
    LogUtils::Log("OnLoadGameAssembly");
    co_return;
}
