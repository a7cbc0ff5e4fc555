#include "Host/FirstScene.h"

#include <fstream>
#include <memory>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/ready.h"
#include "Host/LoadingBarFill.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Shader.h"
#include "Platform/Engine/SpriteRenderer.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/EventDelegate.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIEventListener.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITexture.h"

namespace Host {

namespace {

void Caption(UIButton* button, const char* text) {
    if (Engine::Transform* txt = button->transform()->Find("txt")) {
        if (auto* label = txt->GetComponent<UILabel>()) label->SetText(text);
    }
}

// Panel depths: the main screen draws in the root's panel (0); the maintenance and notice
// windows draw above it, their scrolling content above their own backgrounds, and the tip above
// everything, since it may open over a window (the back key's quit question).
constexpr int kWindowPanelDepth = 10;
constexpr int kWindowContentPanelDepth = 11;
constexpr int kTipPanelDepth = 20;
// The dimming veil behind a window: it covers the whole window whatever its shape, as the design
// rectangle may be letterboxed.
constexpr int kVeilScale = 3;
constexpr float kVeilAlpha = 0.45f;

using Engine::GameObject;

// The pixel size of a PNG file from its header, or the fallback when there is no such file.
std::shared_ptr<Texture> LoadTexture(const std::string& imagesFolder, const std::string& name, int width,
                                     int height) {
    if (!imagesFolder.empty()) {
        std::ifstream in(imagesFolder + "/" + name + ".png", std::ios::binary);
        unsigned char header[24] = {};
        if (in.read(reinterpret_cast<char*>(header), sizeof header)) {
            static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
            if (std::equal(std::begin(kSignature), std::end(kSignature), header)) {
                auto big = [&](int at) {
                    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
                           header[at + 3];
                };
                int w = big(16);
                int h = big(20);
                if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                    width = w;
                    height = h;
                }
            }
        }
    }
    return std::make_shared<Texture>(name, width, height);
}

class Builder {
public:
    explicit Builder(std::string imagesFolder) : imagesFolder_(std::move(imagesFolder)) {}

    GameObject* Object(const char* name, GameObject* parent, double x = 0, double y = 0) {
        GameObject* object = GameObject::Create(name, parent);
        object->transform()->SetLocalPosition({x, y, 0});
        return object;
    }

    UITexture* Image(const char* name, GameObject* parent, const char* texture, int width, int height,
                     int depth, double x = 0, double y = 0) {
        auto* widget = Object(name, parent, x, y)->AddComponent<UITexture>();
        widget->SetMainTexture(LoadTexture(imagesFolder_, texture, width, height));
        widget->SetDimensions(width, height);
        widget->SetDepth(depth);
        return widget;
    }

    UILabel* Label(const char* name, GameObject* parent, int width, int height, int fontSize, int depth,
                   double x = 0, double y = 0) {
        auto* label = Object(name, parent, x, y)->AddComponent<UILabel>();
        label->SetTrueTypeFont(font_);
        label->SetFontSize(fontSize);
        label->SetDimensions(width, height);
        label->SetDepth(depth);
        label->SetColor(Engine::Color(1, 1, 1, 1));
        return label;
    }

    UIButton* Button(const char* name, GameObject* parent, int depth, double x, double y) {
        constexpr int kWidth = 220;
        constexpr int kHeight = 64;
        GameObject* object = Object(name, parent, x, y);
        auto* button = object->AddComponent<UIButton>();
        auto* collider = object->AddComponent<BoxCollider>();
        collider->size = {kWidth, kHeight, 0};
        Image("bg", object, "button", kWidth, kHeight, depth);
        // The caption's pivot is the centre: it stands in the middle of the button.
        Label("txt", object, kWidth - 16, kHeight - 8, 26, depth + 1);
        return button;
    }

    // A modal window's root: a panel of its own above the main screen, and behind its content a
    // veil over the whole screen that dims what lies below and takes every press that misses the
    // window's own buttons, so nothing below can be pressed through the window.
    GameObject* ModalWindow(const char* name, GameObject* parent, int panelDepth) {
        GameObject* window = Object(name, parent);
        window->SetActive(false);
        window->AddComponent<UIPanel>()->SetDepth(panelDepth);
        GameObject* veil = Object("Veil", window);
        auto* shade = veil->AddComponent<UITexture>();
        shade->SetDimensions(FirstScene::kDesignWidth * kVeilScale, FirstScene::kDesignHeight * kVeilScale);
        shade->SetColor(Engine::Color(0, 0, 0, kVeilAlpha));
        shade->SetDepth(0);
        veil->AddComponent<BoxCollider>()->size = {FirstScene::kDesignWidth * kVeilScale,
                                                   FirstScene::kDesignHeight * kVeilScale, 0};
        veil->AddComponent<UIEventListener>();
        return window;
    }

    // A window's scroll view holding its content label, drawn above the window's background.
    UIScrollView* ScrollView(const char* name, GameObject* parent, int width, int height, double y) {
        GameObject* object = Object(name, parent, 0, y);
        auto* panel = object->AddComponent<UIPanel>();
        panel->SetClipping(UIPanel::Clipping::SoftClip);
        panel->SetClipSoftness({0, 0});
        panel->SetRect(0, 0, width, height);
        panel->SetDepth(kWindowContentPanelDepth);
        auto* view = object->AddComponent<UIScrollView>();
        view->movement = UIScrollView::Movement::Vertical;
        return view;
    }

private:
    std::string imagesFolder_;
    std::shared_ptr<Font> font_ = std::make_shared<Font>("DejaVuSans");
};

}  // namespace

void FirstScene::Register(std::string imagesFolder) {
    Engine::SceneManager::RegisterScene(std::string(kName),
                                        [imagesFolder = std::move(imagesFolder)] { Build(imagesFolder); });
}

void FirstScene::Build(const std::string& imagesFolder) {
    Builder make(imagesFolder);

    // The splash: two logos on the splash root, shown by CI before the launcher starts.
    GameObject* splash = GameObject::Create("Splash");
    auto* logo1 = make.Object("Logo1", splash)->AddComponent<Engine::SpriteRenderer>();
    logo1->SetSprite("logo1");
    auto* logo2 = make.Object("Logo2", splash)->AddComponent<Engine::SpriteRenderer>();
    logo2->SetSprite("logo2");

    GameObject* uiRoot = GameObject::Create("UI Root");
    auto* root = uiRoot->AddComponent<UIRoot>();
    root->manualWidth = kDesignWidth;
    root->manualHeight = kDesignHeight;
    uiRoot->AddComponent<UIPanel>();

    // The launcher root waits inactive until the splash activates it; its component wakes then,
    // with every field filled.
    GameObject* launcherRoot = make.Object(std::string(kLauncherRoot).c_str(), uiRoot);
    launcherRoot->SetActive(false);
    auto* r = launcherRoot->AddComponent<ready>();
    r->shaderUnlitText = Engine::Shader::Register("Unlit/Text");
    r->shaderUnlitText1 = Engine::Shader::Register("Hidden/Unlit/Text 1");
    r->shaderUnlitTransparentColored = Engine::Shader::Register("Unlit/Transparent Colored");

    make.Image("Background", launcherRoot, "background", kDesignWidth, kDesignHeight, 0);
    r->imgLogo = make.Image("imgLogo", launcherRoot, "logo", 512, 256, 1, 0, 150);
    // The app's version stands in the bottom-left corner, its text from the left edge.
    r->lblApp = make.Label("lblApp", launcherRoot, 400, 30, 20, 2, -420, -335);
    r->lblApp->SetPivot(UIWidget::Pivot::Left);

    GameObject* loading = make.Object("Loading", launcherRoot);
    loading->SetActive(false);
    r->goLoading = loading;
    // The step text and the bar stay outside the loading screen: the launcher hides that screen
    // while it downloads, and the download's percent is shown in the step text.
    r->lblLoadingTip = make.Label("lblLoadingTip", launcherRoot, 900, 40, 26, 3, 0, -190);
    GameObject* bar = make.Object("Bar", launcherRoot, 0, -240);
    make.Image("BarBack", bar, "bar", 800, 24, 3);
    UITexture* fill = make.Image(std::string(kBarFill).c_str(), bar, "bar_fill", 800, 24, 4);
    fill->SetPivot(UIWidget::Pivot::Left);
    fill->transform()->SetLocalPosition({-400, 0, 0});
    UILabel* progress = make.Label("Progress", loading, 200, 30, 22, 5, 0, -275);
    progress->gameObject()->SetActive(false);
    r->goLoadingprogress = progress->gameObject();
    bar->AddComponent<LoadingBarFill>()->Attach(r, fill, 800);

    GameObject* tip = make.ModalWindow("Tip", launcherRoot, kTipPanelDepth);
    r->goTip = tip;
    make.Image("bg", tip, "panel", 640, 360, 10);
    r->lblTip = make.Label("lblTip", tip, 580, 220, 26, 11, 0, 40);
    r->lblTip->SetMultiLine(true);
    r->btnTipConfirm = make.Button("btnTipConfirm", tip, 12, 0, -120);
    r->btnTipYES = make.Button("btnTipYES", tip, 12, -150, -120);
    r->btnTipNO = make.Button("btnTipNO", tip, 12, 150, -120);

    GameObject* maintain = make.ModalWindow("Maintain", launcherRoot, kWindowPanelDepth);
    r->goMaintain = maintain;
    make.Image("bg", maintain, "panel", 760, 520, 10);
    make.Label("lblTitle", maintain, 600, 40, 30, 11, 0, 220)->SetText("");
    UIScrollView* maintainView = make.ScrollView("ScrollView", maintain, 680, 300, 30);
    r->scrollViewMaintain = maintainView;
    r->lblMaintainContent = make.Label("lblMaintainContent", maintainView->gameObject(), 660, 300, 24, 12);
    r->lblMaintainContent->SetMultiLine(true);
    // The message reads from the view's top-left corner, where its scrolling starts.
    r->lblMaintainContent->SetPivot(UIWidget::Pivot::TopLeft);
    r->lblMaintainTime = make.Label("lblMaintainTime", maintain, 660, 40, 24, 11, 0, -150);
    r->btnMaintainsYES = make.Button("btnMaintainsYES", maintain, 12, 0, -210);
    // The version the maintenance window names, in its bottom-right corner: the label belongs to
    // the window and shows only with it (the main screen names the version in lblApp).
    r->lblVersion = make.Label("lblVersion", maintain, 220, 30, 20, 11, 250, -235);
    r->lblVersion->SetPivot(UIWidget::Pivot::Right);

    GameObject* loginBox = make.ModalWindow("LoginBox", launcherRoot, kWindowPanelDepth);
    r->goLoginBox = loginBox;
    make.Image("bg", loginBox, "panel", 760, 520, 10);
    UIScrollView* noticeView = make.ScrollView("ScrollView", loginBox, 680, 360, 20);
    r->scrollViewLoginBox = noticeView;
    r->lblLoginBoxContent = make.Label("lblLoginBoxContent", noticeView->gameObject(), 660, 360, 24, 12);
    r->lblLoginBoxContent->SetMultiLine(true);
    r->lblLoginBoxContent->SetPivot(UIWidget::Pivot::TopLeft);
    r->btnLoginBoxYES = make.Button("btnLoginBoxYES", loginBox, 12, 0, -210);

    // The windows' buttons are the scene's to bind, as the launcher leaves them to it.
    EventDelegate::Set(r->btnMaintainsYES->onClick,
                       EventDelegate(r, "OnBtnClickMaintainYES", [r] { r->OnBtnClickMaintainYES(); }));
    EventDelegate::Set(r->btnLoginBoxYES->onClick,
                       EventDelegate(r, "OnBtnClickLoginBoxYES", [r] { r->OnBtnClickLoginBoxYES(); }));

    // The buttons after repeated update failures stand on the main screen, below every window:
    // a window that opens later (the repair question, a retry tip, the quit question) covers them
    // and takes the presses, so only its own buttons answer.
    r->btnEnterGame = make.Button("btnEnterGame", launcherRoot, 20, -150, -120);
    r->btnFixClient = make.Button("btnFixClient", launcherRoot, 20, 150, -120);
    // These two captions are the scene's own: the launcher only shows and hides the buttons.
    Caption(r->btnEnterGame.get(), "进入游戏");
    Caption(r->btnFixClient.get(), "修复客户端");

    r->assetUIString = Engine::Resources::Load<Engine::TextAsset>("UIString").get();
    r->assetVersion = Engine::Resources::Load<Engine::TextAsset>("Version").get();

    // The splash object wakes last, once its fields are filled, as a loaded scene's does.
    GameObject* object = GameObject::Create(std::string(CI::kObjectName));
    object->SetActive(false);
    auto* component = object->AddComponent<CI>();
    component->ci = splash;
    component->spr = logo1;
    component->spr2 = logo2;
    component->ready = launcherRoot;
    object->SetActive(true);
}

}  // namespace Host
