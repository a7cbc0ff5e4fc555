// The launcher's entry points of the resource update: the work is in UpdateFlow.

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "EngineLauncher/UpdateFlow.h"
#include "EngineLauncher/ready.h"

std::string ready::PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                              const std::string& strResPackageName) {
    return UpdateFlow::PackageURL(strUpdateURL, nServerResVersion, strResPackageName);
}

void ready::RunDownloadUpdateRes() { flow_.RunDownloadUpdateRes(); }

void ready::RunCompressPackage(int nServerResVersion, const std::string& strResPackagePath) {
    flow_.RunCompressPackage(nServerResVersion, strResPackagePath);
}

void ready::OnEnterGame() { flow_.OnEnterGame(); }

void ready::OnFixClient() { flow_.OnFixClient(); }

void ready::OnUpdateResSuccess() { flow_.OnUpdateResSuccess(); }

UpdateFlow::Owner ready::UpdateOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .scene = [self] { return self ? self->UpdateScene() : UpdateFlow::Scene{}; },
        .tips = Tips(),
        .tipStep =
            [self](const std::string& key) {
                if (ready* launcher = self.get()) launcher->TipStepByKey(key);
            },
        .hideTipStep = WhileAlive([](ready& launcher) { launcher.HideTipStep(); }),
        .downloadProgress =
            [self](int64_t received, int64_t total) {
                if (ready* launcher = self.get()) launcher->OnNewVersionPointDownSync(received, total);
            },
        .hideLoading = WhileAlive([](ready& launcher) { launcher.HideUILoading(); }),
        .updateURL = [self] { return self ? self->strUpdateURL() : std::string(); },
        .appVersion = [self] { return self ? self->GetAppVersion() : std::string(); },
        .resVersion = [self] { return self ? self->ResVersion : 0; },
        .refreshVersion = WhileAlive([](ready& launcher) { launcher.InitAndCheckResVersion(); }),
        .retry = WhileAlive([](ready& launcher) { launcher.StartStepByUpdateRes(); }),
        .loadGame = WhileAlive([](ready& launcher) { launcher.gameLoad_.Start(); }),
        .loadConf = WhileAlive([](ready& launcher) { launcher.LoadConf(); }),
        .deleteVersionDir = WhileAlive([](ready& launcher) { launcher.DeleteNewVersionResDir(); }),
    };
}
