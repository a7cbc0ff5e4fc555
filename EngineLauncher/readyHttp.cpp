#include "EngineLauncher/ready.h"

void ready::HttpGet(Engine::MonoBehaviour*, const std::string&, HttpSuccess, HttpFailure) {}
