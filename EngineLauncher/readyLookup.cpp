// The launcher's entry of the resource version lookup: the work is in ResVersionLookup.

#include <string>

#include "EngineLauncher/ResVersionLookup.h"
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"

using ThirdParty::TDAnalyticsWrapper;

std::string ready::GetRandomParam() const { return ResVersionLookup::GetRandomParam(); }

void ready::OnLoadSuitableResVersion() {
    flow_.road().Check();
    TDAnalyticsWrapper::Instance().UpdateResStart();
    ShowUILoading(2);
    lookup_.Start();
}

ResVersionLookup::Owner ready::LookupOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .updateURL = [self] { return self ? self->strUpdateURL() : std::string(); },
        .resVersion = [self] { return self ? self->ResVersion : 0; },
        .capFacts =
            [self] {
                if (!self) return ResVersionLookup::CapFacts{};
                return ResVersionLookup::CapFacts{self->conf_.limitResVersion, self->GetAppVersion(),
                                                  self->IsWhiteList()};
            },
        .failed = WhileAlive([](ready& launcher) { launcher.flow_.CheckUpdateResFail(); }),
        .upToDate = WhileAlive([](ready& launcher) { launcher.OnUpdateResSuccess(); }),
        .found =
            [self](int nServerResVersion, const std::string& strResPackageName, int nResPackageSize) {
                if (ready* launcher = self.get())
                    launcher->flow_.OnNewVersionCheckUpdate(nServerResVersion, strResPackageName,
                                                            nResPackageSize);
            },
    };
}
