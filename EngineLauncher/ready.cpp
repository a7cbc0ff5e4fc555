#include "EngineLauncher/ready.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/ResetRegistration.h"
#include "ThirdParty/Wrapper/LogUtils.h"

ready::ready() {
    // The date-time fields start at the time of construction.
    const Engine::DateTime now = Engine::DateTime::Now();
    dateTimeServerRecv = now;
    dateTimeServerLocal = now;
    MaintainStart = now;
    MaintainEnd = now;
    LoginBoxStart = now;
    LoginBoxEnd = now;
}

ready::~ready() = default;

std::string& ready::osDir() {
    static std::string dir = "android";
    return dir;
}

bool& ready::IsInitedStreamingAssets() {
    static bool inited = false;
    return inited;
}

int& ready::assemblySize() {
    static int size = 0;
    return size;
}

std::string& ready::assemblyMD5() {
    static std::string md5;
    return md5;
}

void ready::ResetForTests() {
    osDir() = "android";
    IsInitedStreamingAssets() = false;
    assemblySize() = 0;
    assemblyMD5().clear();
}

std::string ready::GetAppVersion() const { return Engine::Application::version(); }

void ready::Awake() {}

void ready::Start() {}

void ready::Update() {}

Engine::Routine ready::StartUp() { co_return; }

void ready::ReportMissing(const char* name) {
    if (!reportedMissing_.insert(name).second) return;
    ThirdParty::Extensions::LogUtils::LogError(std::string("ready: the scene has no ") + name);
}

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "ready", &ready::ResetForTests};
}  // namespace
