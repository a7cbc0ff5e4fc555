// The launcher's window check over the values the configuration reply and the device bring: the
// window flags and bounds, the reply's Date header, the client address, the white lists and the
// stored account id. Input lines, in order:
//   flags (characters '1' switch on: maintenance, notice, maintenance confirmed, notice
//   dismissed, review build), maintenance start, maintenance end, notice start, notice end (each
//   "year/month/day hour:minute:second"), the Date header, the client address, the address list
//   and the account list (";" between entries), the stored account (raw, or after a leading "+"
//   stored enciphered).
// The check never raises, shows at most one window, keeps the countdown tick exactly while the
// maintenance window shows, and a press of either button, the ticks and the fade run out cleanly;
// the maintenance window asks for the configuration at most once per cause (its end, its button).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/HttpDate.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/UIKit/UISprite.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/EngineLauncher/ReadyWindowsPeer.h"

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        pieces.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

UILabel* Label(Engine::GameObject* parent, const char* name) {
    return Engine::GameObject::Create(name, parent)->AddComponent<UILabel>();
}

ready* BuildLauncher() {
    auto* root = Engine::GameObject::Create("Launcher");
    root->SetActive(false);
    auto* component = root->AddComponent<ready>();
    auto* maintain = Engine::GameObject::Create("Maintain", root);
    component->goMaintain = maintain;
    component->lblMaintainContent = Label(maintain, "Content");
    component->lblMaintainTime = Label(maintain, "Time");
    auto* maintainButton = Engine::GameObject::Create("BtnYes", maintain)->AddComponent<UIButton>();
    Label(maintainButton->gameObject(), "txt");
    Engine::GameObject::Create("Bg", maintainButton->gameObject())->AddComponent<UISprite>();
    Engine::GameObject::Create("Deco", maintainButton->gameObject())->AddComponent<UISprite>();
    component->btnMaintainsYES = maintainButton;
    auto* loginBox = Engine::GameObject::Create("LoginBox", root);
    component->goLoginBox = loginBox;
    component->lblLoginBoxContent = Label(loginBox, "Content");
    auto* loginBoxButton = Engine::GameObject::Create("BtnYes", loginBox)->AddComponent<UIButton>();
    Label(loginBoxButton->gameObject(), "txt");
    component->btnLoginBoxYES = loginBoxButton;
    maintain->SetActive(false);
    loginBox->SetActive(false);
    root->SetActive(true);
    return component;
}

// The launcher's hosts under a scheme its HTTP client refuses: every request fails at the next
// frames without a socket or a name look-up, so each configuration fetch ends in its retry tip,
// having logged its failure once.
constexpr char kConfPrefix[] = "ftp://127.0.0.1/clientCfg/";

void RefuseEveryRequest() {
    LauncherSettings settings = LauncherSettings::Current();
    settings.confUrl = std::string(kConfPrefix) + "{0}";
    settings.confChannelUrl = std::string(kConfPrefix) + "{0}{1}";
    settings.updateUrl = "ftp://127.0.0.1/Res";
    LauncherSettings::Install(settings);
}

void CheckWindows(ready& component, ReadyWindowsPeer& peer) {
    const bool maintain = component.goMaintain->activeSelf();
    const bool loginBox = component.goLoginBox->activeSelf();
    Fuzz::Check(!(maintain && loginBox), "both windows show");
    Fuzz::Check(maintain == (peer.countdown().timer() != nullptr),
                "the countdown tick does not follow the window");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    std::vector<std::string> lines = Split(Fuzz::AsText(data, size), '\n');
    lines.resize(10);
    const auto flag = [&](size_t index) { return lines[0].size() > index && lines[0][index] == '1'; };

    // The stored account: a value that does not decipher is reported on the exception channel
    // each time it is read; those lines are the only exception lines allowed below.
    const std::string accountKey(ready::MOSSBREWACCOUNTID);
    if (!lines[9].empty() && lines[9][0] == '+') {
        ThirdParty::BaseUtil::SaveEncryptString(accountKey, std::string_view(lines[9]).substr(1));
    } else {
        Engine::PlayerPrefs::SetString(accountKey, lines[9]);
    }
    env.ClearLog();
    ThirdParty::BaseUtil::LoadDecryptString(accountKey, "");
    std::set<std::string> allowed;
    for (const auto& line : env.Log()) allowed.insert(line.message);

    RefuseEveryRequest();
    ready* component = BuildLauncher();
    ReadyWindowsPeer peer(*component);
    using ThirdParty::Extensions::Utils;
    peer.IsMaintain() = flag(0);
    peer.IsLoginBox() = flag(1);
    peer.IsConfirmMaintain() = flag(2);
    peer.IsConfirmLoginBox() = flag(3);
    peer.m_strReviewAppVersion() = flag(4) ? component->GetAppVersion() : "";
    peer.MaintainStart() = Utils::GetDateTime(lines[1]);
    peer.MaintainEnd() = Utils::GetDateTime(lines[2]);
    peer.LoginBoxStart() = Utils::GetDateTime(lines[3]);
    peer.LoginBoxEnd() = Utils::GetDateTime(lines[4]);
    const std::optional<Engine::DateTime> serverDate = Engine::HttpDate::Parse(lines[5]);
    peer.dateTimeServerRecv() = serverDate ? serverDate->ToLocalTime() : Engine::DateTime::Now();
    peer.dateTimeServerLocal() = Engine::DateTime::Now();
    peer.m_ip() = lines[6];
    if (!lines[7].empty()) peer.m_lstWhiteListIP() = Split(lines[7], ';');
    if (!lines[8].empty()) peer.m_lstWhiteListAccount() = Split(lines[8], ';');
    env.ClearLog();

    component->StartStepByCheckWindowsTip();
    CheckWindows(*component, peer);
    const auto gateSteps = [&env] {
        int steps = 0;
        for (const auto& line : env.Log()) steps += line.message == "StartStepByUpdateRes" ? 1 : 0;
        return steps;
    };
    Fuzz::Check(gateSteps() <= 1, "the check went on more than once");
    // A few seconds of ticks (each at most one per frame), then both buttons, then the fade.
    for (int frame = 0; frame < 8; ++frame) {
        Engine::Player::Instance().Step(0.5);
        peer.countdown().Tick();
    }
    if (component->goMaintain->activeSelf()) component->OnBtnClickMaintainYES();
    if (component->goLoginBox->activeSelf()) {
        component->OnBtnClickLoginBoxYES();
        CheckWindows(*component, peer);
        Fuzz::Check(!component->goLoginBox->activeSelf(), "a dismissed notice shows again");
    }
    for (int frame = 0; frame < 8; ++frame) Engine::Player::Instance().Step(0.5);
    int fetches = 0;
    for (const auto& line : env.Log()) {
        fetches += line.message.starts_with(std::string("LoadConf Error URL ") + kConfPrefix) ? 1 : 0;
    }
    Fuzz::Check(fetches <= 2, "the maintenance window fetched more than once per cause");

    for (const auto& line : env.Log()) {
        if (line.type == Engine::LogType::Exception && allowed.count(line.message) == 0) {
            Fuzz::Fail("an exception reached the player");
        }
    }
    return 0;
}
