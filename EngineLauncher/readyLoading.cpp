#include "EngineLauncher/ready.h"

void ready::ShowUILoading(int) {}

void ready::HideUILoading() {}
