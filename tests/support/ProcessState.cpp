#include "tests/support/ProcessState.h"

#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/Engine/Time.h"

namespace TestSupport {

void ResetProcessState() {
    Engine::ProcessStateRegistry::ResetAll();
    Engine::Time::UseVirtualClock(kDefaultWallClockStart);
    Engine::Time::SetTimeScale(1);
}

}  // namespace TestSupport
