// The launcher's entry points of the remote configuration and the platform codes: the work is in
// ConfFetch.

#include <string>
#include <utility>

#include "EngineLauncher/ConfFetch.h"
#include "EngineLauncher/ready.h"

using namespace StringKeys;

void ready::LoadConf() { confFetch_.Start(); }

int ready::GetPlatform() { return confFetch_.GetPlatform(); }

int ready::GetFullPlatform() { return confFetch_.GetFullPlatform(); }

bool ready::IsNormalPlatform() { return GetPlatform() == PLATFORM_CODE_GENERAL; }

bool ready::IsPassVersionCheck() { return GetPlatform() == PLATFORM_CODE_GENERAL; }

Engine::DateTime ready::GetSDKServerTime() const { return confFetch_.ServerTime(); }

ConfFetch::Owner ready::ConfOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .hideTip = WhileAlive([](ready& launcher) { launcher.HideTip(); }),
        .showLoading =
            [self](int step) {
                if (ready* launcher = self.get()) launcher->ShowUILoading(step);
            },
        .hideLoading = WhileAlive([](ready& launcher) { launcher.HideUILoading(); }),
        .osDir = [] { return osDir(); },
        .appVersion = [self] { return self ? self->GetAppVersion() : std::string(); },
        .clientAddress =
            [self](const std::string& ip) {
                if (ready* launcher = self.get()) launcher->m_ip = ip;
            },
        .keep =
            [self](RemoteConf conf) {
                if (ready* launcher = self.get()) launcher->conf_ = std::move(conf);
            },
        .done = WhileAlive([](ready& launcher) { launcher.StartStepByCheckWindowsTip(); }),
        .failed =
            [self](int errCode) {
                ready* launcher = self.get();
                if (launcher == nullptr) return;
                const Engine::FormatArg code[] = {Engine::FormatArg(errCode)};
                launcher->ShowSingleTipWindows(launcher->FormatStringByKey(KEY_LOADCONFFAIL, code),
                                               launcher->GetStringByKey(KEY_YES),
                                               launcher->WhileAlive([](ready& again) { again.LoadConf(); }));
            },
    };
}
