#include "EngineLauncher/ready.h"
