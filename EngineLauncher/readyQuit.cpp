#include <exception>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

void ready::RequestQuitGame() {
    bool channelDialog = false;
    try {
        channelDialog = CI::IsChannelHasExitDialog();
    } catch (const std::exception& e) {
        // A publisher that cannot answer leaves the back key to the launcher's own question.
        LogUtils::LogException(e);
    }
    if (channelDialog) {
        if (auto* wrapper = ThirdParty::ThirdPartyWrapper::Instance()) wrapper->QuitGame();
        return;
    }
    if (bShowQuitGameUI) {
        // A second back press closes the question.
        bShowQuitGameUI = false;
        HideTip();
        return;
    }
    const std::string yes = GetStringByKey(KEY_YES);
    const std::string no = GetStringByKey(KEY_NO);
    const std::string question = GetStringByKey(KEY_QUITGAME);
    bShowQuitGameUI = true;
    // The tip keeps these callbacks after this method returns, so they hold the launcher weakly
    // and do nothing once it is gone.
    Engine::WeakRef<ready> self(this);
    ShowDoubleTipWindows(
        question, yes, no,
        [self] {
            if (ready* launcher = self.get()) launcher->OnConfirmQuitGame();
        },
        [self] {
            if (ready* launcher = self.get()) launcher->OnCancelQuitGame();
        });
}

void ready::OnConfirmQuitGame() {
    // Cleared on both answers; left set, the next back press would only close a tip that is
    // already hidden.
    bShowQuitGameUI = false;
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void ready::OnCancelQuitGame() {
    bShowQuitGameUI = false;
    HideTip();
}

void ready::ScaleTweenButton(Engine::Transform* _trans) { press_.Press(*this, _trans); }

Engine::Shader* ready::GetShader(const std::string& shaderName) const {
    // These three names resolve to shaders the launcher holds itself; other names go to the
    // engine's search.
    if (shaderName == "Unlit/Text") return shaderUnlitText;
    if (shaderName == "Hidden/Unlit/Text 1") return shaderUnlitText1;
    if (shaderName == "Unlit/Transparent Colored") return shaderUnlitTransparentColored;
    return Engine::Shader::Find(shaderName);
}

void ready::UpdateLogo() {
    UITexture* logo = imgLogo.get();
    if (logo == nullptr) {
        ReportMissing("imgLogo");
        return;
    }
    // The texture holds two images; UV y counts up from the bottom edge.
    const int language = strings_.languageIndex();
    if (language == 3 || language == 4) {
        logo->SetUVRect(Rect(0, 0, 1, 0.5));
    } else {
        logo->SetUVRect(Rect(0, 0.5, 1, 0.5));
    }
}
