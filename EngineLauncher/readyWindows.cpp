#include "EngineLauncher/ready.h"

void ready::StartStepByCheckWindowsTip() {}

void ready::StartStepByUpdateRes() {}

void ready::CheckMaintainWindowsTime() {}
