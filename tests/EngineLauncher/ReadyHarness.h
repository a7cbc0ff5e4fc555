#pragma once

// The services harness plus a first scene "Launcher" holding the launcher root as the app lays
// it out: the `ready` component with its tip window (three buttons with "txt" captions), the
// loading screen with its progress label, the maintenance and notice windows, the enter and
// repair buttons, the version labels, the logo and the two text assets. The root is built
// inactive, filled, then activated, as the splash activates it; the component wakes at once and
// starts on the next frame.
//
//   WriteResource("UIString.txt", "Yes_3=OK\n");
//   LoadLauncher();
//   Step();                       // the start frame: hooks, strings, logo, version labels
//   Step();                       // the next: the reader's start, then the configuration fetch

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "EngineLauncher/LauncherSettings.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/UIKit/UIRoot.h"
#include "tests/EngineLauncher/ReadyTestPeer.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace TestSupport {

class ReadyHarness : public ServicesHarness {
protected:
    // The analytics funnel's steps so far: each event's id, with ":<code>" for a failure.
    static std::vector<std::string> Funnel() {
        std::vector<std::string> steps;
        for (const auto& call : Analytics::AnalyticsClient::Instance().Calls()) {
            if (call.operation != "Track") continue;
            const auto& properties = call.arguments["properties"];
            std::string step = properties.value("client_event_id", std::string());
            if (properties.contains("client_event_fail_code")) {
                step += ":" + properties["client_event_fail_code"].get<std::string>();
            }
            steps.push_back(step);
        }
        return steps;
    }

    // The launcher's hosts all on the test server, its certificates trusted.
    static void UseServer(const TestHttpsServer& server, const TestCertificates& certificates) {
        LauncherSettings settings = LauncherSettings::Current();
        settings.caBundlePath = certificates.caFile.string();
        settings.confUrl = server.Url("/clientCfg/{0}");
        settings.confChannelUrl = server.Url("/clientCfg/{0}{1}");
        settings.updateUrl = server.Url("/Res");
        LauncherSettings::Install(settings);
    }

    struct Layout {
        bool tipButtons = true;
        bool captions = true;
        bool loading = true;
        bool logo = true;
        // Resource names of the two text assets; empty leaves the field unset.
        std::string uiStringAsset = "UIString";
        std::string versionAsset = "Version";
    };

    struct Scene {
        Engine::WeakRef<Engine::GameObject> root;
        Engine::WeakRef<ready> component;
        Engine::WeakRef<Engine::GameObject> tip;
        Engine::WeakRef<UILabel> lblTip;
        Engine::WeakRef<UIButton> confirm;
        Engine::WeakRef<UIButton> yes;
        Engine::WeakRef<UIButton> no;
        Engine::WeakRef<Engine::GameObject> loading;
        Engine::WeakRef<Engine::GameObject> progress;
        Engine::WeakRef<UILabel> progressLabel;
        Engine::WeakRef<UILabel> lblLoadingTip;
        Engine::WeakRef<Engine::GameObject> maintain;
        Engine::WeakRef<Engine::GameObject> loginBox;
        Engine::WeakRef<UIButton> enterGame;
        Engine::WeakRef<UIButton> fixClient;
        Engine::WeakRef<UILabel> lblApp;
        Engine::WeakRef<UILabel> lblVersion;
        Engine::WeakRef<UITexture> logo;
    };

    ReadyHarness() {
        settings.version = "1.2.3";
        ApplySettings();
        // The general build fetches no configuration, so a started launcher goes straight on
        // through the window check; tests of the fetch pick another platform.
        utilInterface->SetPlatform(ready::PLATFORM_CODE_GENERAL);
        RegisterLauncher();
        PackSampleGame();
    }

    // An app without the game: the game load stops before the hand-over (which empties the kit's
    // hooks), logging that it found no game files and offering repair.
    void RemoveSampleGame() const { std::filesystem::remove_all(streamingAssetsPath / "android"); }

    // The app carries the sample game, as a shipped app does, so a flow that reaches the game
    // load ends in the hand-over; tests of the game load replace or remove these files.
    void PackSampleGame() const {
        for (const char* name : {"tp1.bin", "eg1.bin"}) {
            std::ifstream in(std::filesystem::path(GAME_PACKAGE_DIR) / name, std::ios::binary);
            WriteStreamingAsset(std::string("android/clr/") + name,
                                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }

    // The loading bar's routine runs for as long as the bar moves toward its target, which
    // outlasts most tests once the flow has shown the bar; it ends with the bar here, so that
    // the leftover check still sees every other routine.
    void TearDown() override {
        if (ready* component = scene.component.get()) component->HideUILoading();
        ServicesHarness::TearDown();
    }

    void RegisterLauncher() {
        Engine::SceneManager::RegisterScene("Launcher", [this] { Build(); });
    }
    void LoadLauncher() { ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Launcher")); }
    // Loads the scene and runs the start frame and the next, so the start-up routine is over.
    void StartLauncher() {
        LoadLauncher();
        Step();
        Step();
    }

    ready& launcher() { return *scene.component; }
    // The caption of a tip button.
    static std::string Caption(const Engine::WeakRef<UIButton>& button) {
        Engine::Transform* txt = button->transform()->Find("txt");
        return txt->gameObject()->GetComponent<UILabel>()->text();
    }
    static bool Shown(const Engine::WeakRef<UIButton>& button) { return button->gameObject()->activeSelf(); }
    // Lines of the error channel.
    std::vector<std::string> Errors() const { return Lines(Engine::LogType::Error); }
    // How many of the lines hold the text.
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    Layout layout;
    Scene scene;

private:
    static UIButton* MakeButton(const char* name, Engine::GameObject* parent, bool caption) {
        auto* object = Engine::GameObject::Create(name, parent);
        auto* button = object->AddComponent<UIButton>();
        if (caption) Engine::GameObject::Create("txt", object)->AddComponent<UILabel>();
        return button;
    }

    template <class T>
    static T* MakeWidget(const char* name, Engine::GameObject* parent) {
        return Engine::GameObject::Create(name, parent)->AddComponent<T>();
    }

    void Build() {
        auto* root = Engine::GameObject::Create("Launcher");
        root->SetActive(false);
        auto* r = root->AddComponent<ready>();
        Scene s;
        s.root = root;
        s.component = r;

        auto* tip = Engine::GameObject::Create("Tip", root);
        s.tip = tip;
        s.lblTip = MakeWidget<UILabel>("lblTip", tip);
        r->goTip = tip;
        r->lblTip = s.lblTip.get();
        if (layout.tipButtons) {
            s.confirm = MakeButton("btnTipConfirm", tip, layout.captions);
            s.yes = MakeButton("btnTipYES", tip, layout.captions);
            s.no = MakeButton("btnTipNO", tip, layout.captions);
            r->btnTipConfirm = s.confirm.get();
            r->btnTipYES = s.yes.get();
            r->btnTipNO = s.no.get();
        }
        if (layout.loading) {
            auto* loading = Engine::GameObject::Create("Loading", root);
            loading->SetActive(false);
            s.loading = loading;
            s.progressLabel = MakeWidget<UILabel>("Progress", loading);
            s.progress = s.progressLabel->gameObject();
            s.progress->SetActive(false);
            s.lblLoadingTip = MakeWidget<UILabel>("lblLoadingTip", loading);
            r->goLoading = loading;
            r->goLoadingprogress = s.progress.get();
            r->lblLoadingTip = s.lblLoadingTip.get();
        }
        s.maintain = Engine::GameObject::Create("Maintain", root);
        s.loginBox = Engine::GameObject::Create("LoginBox", root);
        r->goMaintain = s.maintain.get();
        r->goLoginBox = s.loginBox.get();
        s.enterGame = MakeButton("btnEnterGame", root, true);
        s.fixClient = MakeButton("btnFixClient", root, true);
        // The scene attached a handler of its own; waking replaces it.
        EventDelegate::Add(s.enterGame->onClick, EventDelegate([] {}));
        r->btnEnterGame = s.enterGame.get();
        r->btnFixClient = s.fixClient.get();
        s.lblApp = MakeWidget<UILabel>("lblApp", root);
        s.lblVersion = MakeWidget<UILabel>("lblVersion", s.maintain.get());
        r->lblApp = s.lblApp.get();
        r->lblVersion = s.lblVersion.get();
        if (layout.logo) {
            s.logo = MakeWidget<UITexture>("imgLogo", root);
            r->imgLogo = s.logo.get();
        }
        if (!layout.uiStringAsset.empty()) {
            r->assetUIString = Engine::Resources::Load<Engine::TextAsset>(layout.uiStringAsset).get();
        }
        if (!layout.versionAsset.empty()) {
            r->assetVersion = Engine::Resources::Load<Engine::TextAsset>(layout.versionAsset).get();
        }
        scene = s;
        root->SetActive(true);
    }
};

}  // namespace TestSupport
