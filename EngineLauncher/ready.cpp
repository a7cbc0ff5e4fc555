#include "EngineLauncher/ready.h"

#include <exception>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/UIKit/EventDelegate.h"
#include "Platform/UIKit/UIRoot.h"
#include "ThirdParty/UIKitExtensions/LabelFlow.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

// The kit keeps its hooks in static slots that outlive a scene; each hook reaches the component
// through a WeakRef, so a hook left behind by a destroyed launcher never touches freed memory.
struct ready::ShaderHook {
    Engine::WeakRef<ready> owner;
    // Identity only, never followed: the destructor runs after the WeakRef already reads empty.
    const ready* identity;
    Engine::Shader* operator()(const std::string& name) const {
        if (ready* self = owner.get()) return self->GetShader(name);
        return Engine::Shader::Find(name);
    }
};

struct ready::PressHook {
    Engine::WeakRef<ready> owner;
    const ready* identity;
    void operator()(Engine::Transform* pressed) const {
        if (ready* self = owner.get()) self->ScaleTweenButton(pressed);
    }
};

ready::ready() {
    // The configuration's window spans start at the time of construction.
    const Engine::DateTime now = Engine::DateTime::Now();
    conf_.maintain.start = now;
    conf_.maintain.end = now;
    conf_.loginBox.start = now;
    conf_.loginBox.end = now;
}

ready::~ready() {
    // A hook that still points at this component is cleared; one installed by a newer launcher
    // stays.
    if (const auto* hook = UIRoot::getShader().target<ShaderHook>();
        hook != nullptr && hook->identity == this) {
        UIRoot::getShader() = nullptr;
    }
    auto& press = UIButton::scaleTweenButtonFunction();
    if (const auto* hook = press.target<PressHook>(); hook != nullptr && hook->identity == this) {
        press = nullptr;
    }
}

std::string& ready::osDir() {
    static std::string dir = "android";
    return dir;
}

bool& ready::IsInitedStreamingAssets() {
    static bool inited = false;
    return inited;
}

int& ready::assemblySize() { return GameLoad::assemblySize(); }

std::string& ready::assemblyMD5() { return GameLoad::assemblyMD5(); }

namespace {

// The reader's start: the packed files at the app's streaming-assets path.
void StartStreamingAssets() { StreamingAssets::Reader::Init(Engine::Application::streamingAssetsPath()); }

}  // namespace

std::function<void()>& ready::StreamingAssetsInit() {
    static std::function<void()> init = StartStreamingAssets;
    return init;
}

void ready::ResetForTests() {
    osDir() = "android";
    IsInitedStreamingAssets() = false;
    assemblySize() = 0;
    assemblyMD5().clear();
    StreamingAssetsInit() = StartStreamingAssets;
}

std::string ready::GetAppVersion() const { return Engine::Application::version(); }

void ready::Awake() {
    if (auto* tip = goTip.get()) tip->SetActive(false);
    if (auto* window = goMaintain.get()) window->SetActive(false);
    if (auto* window = goLoginBox.get()) window->SetActive(false);
    // Setting a list empties it first, so a handler the scene attached does not stay.
    if (auto* button = btnEnterGame.get()) {
        EventDelegate::Set(button->onClick, EventDelegate(this, "OnEnterGame", [this] { OnEnterGame(); }));
        button->gameObject()->SetActive(false);
    }
    if (auto* button = btnFixClient.get()) {
        EventDelegate::Set(button->onClick, EventDelegate(this, "OnFixClient", [this] { OnFixClient(); }));
        button->gameObject()->SetActive(false);
    }
    // The tip buttons belong to every launcher scene; a scene without one is reported here once
    // and the button is left out.
    if (auto* button = btnTipConfirm.get()) {
        EventDelegate::Set(button->onClick,
                           EventDelegate(this, "OnBtnClickConfirm", [this] { OnBtnClickConfirm(); }));
    } else {
        ReportMissing("btnTipConfirm");
    }
    if (auto* button = btnTipYES.get()) {
        EventDelegate::Set(button->onClick,
                           EventDelegate(this, "OnBtnClickYES", [this] { OnBtnClickYES(); }));
    } else {
        ReportMissing("btnTipYES");
    }
    if (auto* button = btnTipNO.get()) {
        EventDelegate::Set(button->onClick, EventDelegate(this, "OnBtnClickNO", [this] { OnBtnClickNO(); }));
    } else {
        ReportMissing("btnTipNO");
    }
}

void ready::Start() { StartCoroutine(StartUp()); }

void ready::Update() {
    countdown_.Tick();
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) RequestQuitGame();
}

Engine::Routine ready::StartUp() {
    loginBoxWindow_.confirmed = false;
    maintainWindow_.confirmed = false;
    InitReporter();
    UIRoot::getShader() = ShaderHook{Engine::WeakRef<ready>(this), this};
    UIButton::scaleTweenButtonFunction() = PressHook{Engine::WeakRef<ready>(this), this};
    // Flow-mode labels of the launcher and of the game scroll in the makers' marquee.
    LabelFlow::Install();
    InitLanguage();
    InitUIString();
    UpdateLogo();
    UpdateFlow::RemoveVersionStagingDir();
    InitAndCheckResVersion();
    co_await Engine::NextFrame();

    if (!IsInitedStreamingAssets()) {
        try {
            if (auto& init = StreamingAssetsInit()) init();
        } catch (const std::exception& e) {
            LogUtils::LogException(e);
        }
        IsInitedStreamingAssets() = true;
    }
    LoadConf();
}

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "ready", &ready::ResetForTests};
// The reader may not use the engine, so the launcher, which starts it, registers its reset too.
const Engine::ResetRegistration kStreamingAssetsReset{Engine::ResetLayer::Platform, "StreamingAssets::Reader",
                                                      &StreamingAssets::Reader::ResetForTests};
}  // namespace
