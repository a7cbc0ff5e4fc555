#include "EngineLauncher/ready.h"

void ready::LoadConf() {}
