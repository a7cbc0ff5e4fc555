#include "EngineLauncher/ready.h"

void ready::RequestQuitGame() {}
