// The host's first scene in the window under a private X server, with the demo's strings, the
// launcher's configuration and content served from loopback: the player's clicks go to window
// pixels as a mouse sends them, and what shows is read back from screenshots. After the update
// fails three times the enter-game and repair buttons stay on the main screen; every later
// window must still show its own captions and answer its own buttons, and in no state may two
// buttons a player can press lie over each other.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Host/FirstScene.h"
#include "Host/HostSettings.h"
#include "Host/LauncherView.h"
#include "Host/SdlDisplay.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UITexture.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "tests/Host/Window/Picture.h"
#include "tests/Host/Window/SceneImages.h"
#include "tests/Host/Window/XvfbServer.h"
#include "tests/support/LauncherHarness.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::Picture;
using TestSupport::Rgb;
using TestSupport::TestRoute;

using namespace TestSupport::SceneColours;

constexpr char kConfPath[] = "/clientCfg/700huawei";
constexpr char kRetryText[] = "更新下载失败，是否重试？";
constexpr char kRepairText[] = "修复将删除已下载的文件并关闭应用，是否修复？";
constexpr char kQuitText[] = "确定要退出游戏吗？";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text pixels: the captions and tips are drawn in white over flat colours.
bool IsText(const Rgb& c) { return c.r > 128 && c.g > 128 && c.b > 128; }

struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

class FirstSceneWindowTest : public TestSupport::LauncherHarness {
protected:
    void SetUp() override {
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        std::string problem;
        ASSERT_TRUE(xvfb.Start(&problem)) << problem;

        certificates = TestSupport::TestCertificates::Create(root / "certs");
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        LauncherSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        settings.confUrl = server->Url("/clientCfg/{0}");
        settings.confChannelUrl = server->Url("/clientCfg/{0}{1}");
        settings.updateUrl = server->Url("/Res");
        LauncherSettings::Install(settings);
        // The demo's own strings, so the captions are the ones a player reads.
        WriteResource("UIString.txt", ReadText(fs::path(DEMO_SOURCE_DIR) / "UIString.txt"));
        WriteResource("Version.txt", "ResVersion=1000\n");
        utilInterface->SetPlatform(ready::PLATFORM_CODE_VELKIN);
        sdkWrapper->SetDistro("huawei");
        ServeConf("");
        // Every resource request fails, so each update attempt counts as a failure.
        server->SetRoute(ResPath("MaxResVersion.txt"), TestRoute::Answer(500));

        const fs::path images = root / "images";
        TestSupport::SceneImages::Write(images);
        Host::HostSettings hostSettings;
        hostSettings.imagesFolder = images.string();
        hostSettings.app.screenWidth = 1280;
        hostSettings.app.screenHeight = 720;
        // The window measures text from its first frame on, so it opens before the scene builds.
        display = Host::SdlDisplay::Open(hostSettings, &problem);
        ASSERT_NE(display, nullptr) << problem;
        Host::FirstScene::Register(images.string());
    }

    void TearDown() override {
        if (IsSkipped()) return LauncherHarness::TearDown();
        // The flow is left mid-way: its routines (button pulses, waits) end with the launcher.
        if (ready* r = launcher()) {
            r->HideUILoading();
            r->gameObject()->SetActive(false);
        }
        LauncherHarness::TearDown();
        display.reset();
        server.reset();
        xvfb.Stop();
    }

    void ServeConf(const std::string& cfgMembers) {
        server->SetRoute(kConfPath,
                         TestRoute::Answer(200, R"({"code":0,"ip":"10.1.2.3","cfg":{)" + cfgMembers + "}}"));
    }
    std::string ResPath(const std::string& file) const {
        return "/Res/android/" + settings.version + "/" + file;
    }

    ready* launcher() const {
        for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
            if (object->IsAlive() && object->GetComponent<ready>() != nullptr)
                return object->GetComponent<ready>();
        }
        return nullptr;
    }
    Host::LauncherView View() const { return Host::LauncherView::Of(*launcher()); }

    // Steps (waiting on the network between frames) until the predicate holds, then draws.
    bool StepUntilShown(const std::function<bool()>& predicate) {
        const bool reached = TestSupport::StepUntil(predicate);
        Step();
        display->DrawFrame();
        return reached;
    }

    void StartLauncher() {
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow(std::string(Host::FirstScene::kName)));
        ASSERT_TRUE(StepUntilShown([&] { return launcher() != nullptr && View().tipShown; }));
    }

    // The first two failures ask to retry; their "确定" is pressed where it is drawn. The third
    // shows the enter-game and repair buttons.
    void FailThreeTimes() {
        StartLauncher();
        for (int failure = 1; failure <= 2; ++failure) {
            SCOPED_TRACE("failure " + std::to_string(failure));
            ASSERT_EQ(View().TipLine(), std::string(kRetryText) + " [确定] [退出]");
            const int lookups = server->Hits(ResPath("MaxResVersion.txt"));
            ClickOn(launcher()->btnTipYES.get());
            ASSERT_TRUE(
                TestSupport::StepUntil([&] { return server->Hits(ResPath("MaxResVersion.txt")) > lookups; }));
            ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
            ASSERT_TRUE(StepUntilShown([&] { return View().tipShown; }));
        }
        ASSERT_EQ(View().TipLine(), "[进入游戏] [修复客户端]");
    }

    // The design-space rectangle of a button's background, in window pixels.
    SDL_FRect WindowRect(UIButton* button) const {
        auto* bg = button->transform()->Find("bg")->gameObject()->GetComponent<UITexture>();
        const UIRoot* uiRoot = UIRoot::list().front();
        double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
        for (const Engine::Vector3& corner : bg->worldCorners()) {
            const Engine::Vector3 design = uiRoot->transform()->InverseTransformPoint(corner);
            left = std::min(left, design.x);
            right = std::max(right, design.x);
            bottom = std::min(bottom, design.y);
            top = std::max(top, design.y);
        }
        const Engine::Vector2 topLeft = display->ToWindow({left, top});
        const Engine::Vector2 bottomRight = display->ToWindow({right, bottom});
        return SDL_FRect{static_cast<float>(topLeft.x), static_cast<float>(topLeft.y),
                         static_cast<float>(bottomRight.x - topLeft.x),
                         static_cast<float>(bottomRight.y - topLeft.y)};
    }

    static void PushMouse(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Sint32>(x);
        event.button.y = static_cast<Sint32>(y);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // A left click in the middle of where the button is drawn, as the mouse sends it.
    void ClickOn(UIButton* button) {
        ASSERT_NE(button, nullptr);
        const SDL_FRect r = WindowRect(button);
        PushMouse(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2);
        PushMouse(SDL_MOUSEBUTTONUP, r.x + r.w / 2, r.y + r.h / 2);
        ASSERT_TRUE(display->PumpEvents());
    }

    void PressEscape() {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.state = SDL_PRESSED;
        key.key.keysym.sym = SDLK_ESCAPE;
        key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        ASSERT_EQ(SDL_PushEvent(&key), 1);
        ASSERT_TRUE(display->PumpEvents());
    }

    std::unique_ptr<Picture> Shot(const std::string& name) {
        const std::string path = (root / (name + ".png")).string();
        EXPECT_TRUE(display->SaveScreenshot(path));
        auto picture = std::make_unique<Picture>(path);
        EXPECT_TRUE(picture->loaded());
        return picture;
    }

    // The box around the text pixels inside a window rectangle; empty optional when none.
    static std::optional<PixelBox> TextBox(const Picture& picture, const SDL_FRect& r) {
        std::optional<PixelBox> box;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
                if (!IsText(picture.At(x, y))) continue;
                if (!box) box = PixelBox{x, y, x, y};
                box->left = std::min(box->left, x);
                box->right = std::max(box->right, x);
                box->top = std::min(box->top, y);
                box->bottom = std::max(box->bottom, y);
            }
        }
        return box;
    }

    // The buttons shown, each with whether a press anywhere on it reaches it (all, none, or
    // only part of it: then something lies over it).
    enum class Reach { All, None, Part };
    friend std::ostream& operator<<(std::ostream& out, Reach reach) {
        return out << (reach == Reach::All    ? "pressable all over"
                       : reach == Reach::None ? "not pressable"
                                              : "pressable in part");
    }
    struct ButtonReach {
        std::string name;
        UIButton* button;
        Reach reach;
    };
    std::vector<ButtonReach> ShownButtons() const {
        std::vector<ButtonReach> shown;
        for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
            auto* button = object->IsAlive() ? object->GetComponent<UIButton>() : nullptr;
            if (button == nullptr || !object->activeInHierarchy()) continue;
            const SDL_FRect r = WindowRect(button);
            int hits = 0;
            int samples = 0;
            for (float y = r.y + 1; y < r.y + r.h - 1; y += 3) {
                for (float x = r.x + 1; x < r.x + r.w - 1; x += 3) {
                    ++samples;
                    hits += display->ObjectAt({x, y}) == object ? 1 : 0;
                }
            }
            const Reach reach = hits == samples ? Reach::All : hits == 0 ? Reach::None : Reach::Part;
            shown.push_back({object->name(), button, reach});
        }
        return shown;
    }

    // In the state drawn last: every button the player is offered (the view's, the windows')
    // can be pressed all over, no other shown button can be pressed anywhere, and no two
    // pressable buttons overlap.
    void ExpectOnlyTheOfferedButtonsArePressable(const std::string& state) {
        SCOPED_TRACE(state);
        const Host::LauncherView view = View();
        std::set<std::string> offered;
        for (const auto& b : view.buttons) offered.insert(b.button->gameObject()->name());
        if (view.maintenance && !view.tipShown) offered.insert("btnMaintainsYES");
        if (view.notice && !view.tipShown) offered.insert("btnLoginBoxYES");
        std::vector<SDL_FRect> pressable;
        for (const ButtonReach& b : ShownButtons()) {
            const bool isOffered = offered.count(b.name) > 0;
            EXPECT_EQ(b.reach, isOffered ? Reach::All : Reach::None) << b.name;
            if (b.reach == Reach::None) continue;
            const SDL_FRect r = WindowRect(b.button);
            for (const SDL_FRect& other : pressable) {
                EXPECT_FALSE(SDL_HasIntersectionF(&r, &other)) << b.name << " overlaps another button";
            }
            pressable.push_back(r);
        }
        EXPECT_EQ(pressable.size(), offered.size());
    }

    // The captions drawn on the shown tip's buttons are their own and stand in their middle.
    void ExpectTipCaptionsDrawn(const std::string& state, const std::vector<const char*>& captions) {
        SCOPED_TRACE(state);
        const Host::LauncherView view = View();
        ASSERT_EQ(view.buttons.size(), captions.size());
        auto shot = Shot(state);
        size_t i = 0;
        for (const char* caption : captions) {
            const Host::LauncherView::Button& b = view.buttons[i++];
            EXPECT_EQ(b.caption, caption);
            UIButton* button = b.button.get();
            auto* label = button->transform()->Find("txt")->gameObject()->GetComponent<UILabel>();
            const SDL_FRect r = WindowRect(button);
            const std::optional<PixelBox> box = TextBox(*shot, r);
            ASSERT_TRUE(box) << caption << ": no caption drawn";
            // The drawn text is as wide as this caption (not another's) and centred on the button.
            EXPECT_NEAR(box->right - box->left + 1, label->printedSize().x, 6) << caption;
            EXPECT_NEAR(box->CentreX(), r.x + r.w / 2, 3) << caption;
            EXPECT_NEAR(box->CentreY(), r.y + r.h / 2, 4) << caption;
        }
    }

    TestSupport::XvfbServer xvfb;
    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
    std::unique_ptr<Host::SdlDisplay> display;
};

TEST_F(FirstSceneWindowTest, EveryStateOffersOnlyItsOwnButtonsAndNoTwoOverlap) {
    FailThreeTimes();
    ExpectOnlyTheOfferedButtonsArePressable("the enter-game and repair buttons");

    PressEscape();
    ASSERT_TRUE(StepUntilShown([&] { return View().tipText == kQuitText; }));
    ExpectOnlyTheOfferedButtonsArePressable("the quit question over the buttons");
    ClickOn(launcher()->btnTipNO.get());
    ASSERT_TRUE(StepUntilShown([&] { return !launcher()->goTip->activeSelf(); }));

    ClickOn(launcher()->btnFixClient.get());
    ASSERT_TRUE(StepUntilShown([&] { return View().tipText == kRepairText; }));
    ExpectOnlyTheOfferedButtonsArePressable("the repair question");
    ClickOn(launcher()->btnTipNO.get());
    ASSERT_TRUE(StepUntilShown([&] { return !launcher()->goTip->activeSelf(); }));

    // Entering the game runs the flow again; its update fails once more, with repair still shown.
    ClickOn(launcher()->btnEnterGame.get());
    ASSERT_TRUE(StepUntilShown([&] { return View().tipText == kRetryText; }));
    EXPECT_TRUE(launcher()->btnFixClient->gameObject()->activeInHierarchy());
    ExpectOnlyTheOfferedButtonsArePressable("a retry tip over the repair button");
}

TEST_F(FirstSceneWindowTest, TheWindowsOfTheConfigurationOfferOnlyTheirOwnButtons) {
    struct Case {
        const char* name;
        std::string cfg;
        std::function<bool(const Host::LauncherView&)> shown;
    };
    const Case cases[] = {
        {"the maintenance window",
         R"("IsMaintain":"1","MaintainContent":"Down for a while","MaintainStart":"2000/01/01 00:00:00",)"
         R"("MaintainEnd":"2099/01/01 00:00:00")",
         [](const Host::LauncherView& v) { return v.maintenance.has_value(); }},
        {"the notice window",
         R"("IsLoginBox":"1","LoginBoxContent":"Welcome","LoginBoxStart":"2000/01/01 00:00:00",)"
         R"("LoginBoxEnd":"2099/01/01 00:00:00")",
         [](const Host::LauncherView& v) { return v.notice.has_value(); }},
    };
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow(std::string(Host::FirstScene::kName)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeConf(c.cfg);
        ASSERT_TRUE(
            StepUntilShown([&] { return launcher() != nullptr && launcher()->isActiveAndEnabled(); }));
        launcher()->LoadConf();
        ASSERT_TRUE(StepUntilShown([&] { return c.shown(View()); }));
        ExpectOnlyTheOfferedButtonsArePressable(c.name);
        PressEscape();
        ASSERT_TRUE(StepUntilShown([&] { return View().tipText == kQuitText; }));
        ExpectOnlyTheOfferedButtonsArePressable(std::string("the quit question over ") + c.name);
        ExpectTipCaptionsDrawn(std::string("the quit question over ") + c.name, {"确定", "取消"});
        ClickOn(launcher()->btnTipNO.get());
        ASSERT_TRUE(StepUntilShown([&] { return !launcher()->goTip->activeSelf(); }));
        EXPECT_TRUE(c.shown(View()));
        EXPECT_FALSE(Engine::Application::IsQuitRequested());
    }
}

// The labels shown that name the app's version, as "<text>" each.
std::vector<std::string> ShownVersionLabels() {
    std::vector<std::string> shown;
    for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
        auto* label = object->IsAlive() ? object->GetComponent<UILabel>() : nullptr;
        if (label != nullptr && object->activeInHierarchy() &&
            label->text().find("1.0.0.1000") != std::string::npos)
            shown.push_back(object->name() + ": " + label->text());
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

TEST_F(FirstSceneWindowTest, TheMainScreenNamesTheVersionOnceAndTheMaintenanceWindowItsOwn) {
    StartLauncher();
    // The demo's strings name it in the demo's language.
    EXPECT_EQ(ShownVersionLabels(), std::vector<std::string>{"lblApp: 版本 1.0.0.1000"});

    ServeConf(
        R"("IsMaintain":"1","MaintainContent":"Down for a while","MaintainStart":"2000/01/01 00:00:00",)"
        R"("MaintainEnd":"2099/01/01 00:00:00")");
    launcher()->HideTip();
    launcher()->LoadConf();
    ASSERT_TRUE(StepUntilShown([&] { return View().maintenance.has_value(); }));
    EXPECT_EQ(ShownVersionLabels(),
              (std::vector<std::string>{"lblApp: 版本 1.0.0.1000", "lblVersion: 版本 1.0.0.1000"}));
    // The window's label lies inside the window's panel.
    auto* panel = launcher()->goMaintain->transform()->Find("bg")->gameObject()->GetComponent<UITexture>();
    const auto inside = panel->worldCorners();
    for (const Engine::Vector3& corner : launcher()->lblVersion->worldCorners()) {
        EXPECT_GE(corner.x, inside[0].x);
        EXPECT_LE(corner.x, inside[2].x);
        EXPECT_GE(corner.y, inside[0].y);
        EXPECT_LE(corner.y, inside[2].y);
    }
}

// ---- Each tip's buttons after the third failure, pressed where they are drawn -----------------

struct ClickRow {
    const char* name;
    // Opens the tip from the state after the third failure.
    std::function<void(class FirstSceneWindowClickTest&)> open;
    const char* text;
    std::vector<const char*> captions;
    // 0: the first button, 1: the second.
    int press;
    std::function<void(class FirstSceneWindowClickTest&)> check;
};

void PrintTo(const ClickRow& row, std::ostream* os) { *os << row.name; }

class FirstSceneWindowClickTest : public FirstSceneWindowTest, public testing::WithParamInterface<ClickRow> {
public:
    using FirstSceneWindowTest::ClickOn;
    using FirstSceneWindowTest::launcher;
    using FirstSceneWindowTest::PressEscape;
    using FirstSceneWindowTest::ResPath;
    using FirstSceneWindowTest::RunFor;
    using FirstSceneWindowTest::StepUntilShown;
    using FirstSceneWindowTest::View;

    int ConfHits() const { return server->Hits(kConfPath); }
    int LookupHits() const { return server->Hits(ResPath("MaxResVersion.txt")); }
    bool TipShown() const { return launcher()->goTip->activeSelf(); }
    bool Shown(const Engine::WeakRef<UIButton>& button) const {
        return button->gameObject()->activeInHierarchy();
    }

    int confBefore = 0;
    int lookupsBefore = 0;
};

TEST_P(FirstSceneWindowClickTest, TheTipShowsItsOwnCaptionsAndItsButtonsDoWhatTheySay) {
    const ClickRow& row = GetParam();
    ThirdParty::PlayerPrefs::SetString("game.setting", "on");
    ThirdParty::PlayerPrefs::Save();
    FailThreeTimes();
    row.open(*this);
    ASSERT_TRUE(StepUntilShown([&] { return View().tipText == row.text; })) << View().TipLine();
    ExpectOnlyTheOfferedButtonsArePressable(row.name);
    ExpectTipCaptionsDrawn(row.name, row.captions);
    confBefore = ConfHits();
    lookupsBefore = LookupHits();
    ClickOn(row.press == 0 ? launcher()->btnTipYES.get() : launcher()->btnTipNO.get());
    row.check(*this);
}

void OpenQuitQuestion(FirstSceneWindowClickTest& t) { t.PressEscape(); }
void OpenRepairQuestion(FirstSceneWindowClickTest& t) { t.ClickOn(t.launcher()->btnFixClient.get()); }
// Entering the game runs the flow again, whose update fails again: the retry tip, over the repair
// button that stays.
void OpenRetryTip(FirstSceneWindowClickTest& t) { t.ClickOn(t.launcher()->btnEnterGame.get()); }

// Nothing ran: no restart of the flow, no repair, no quit.
void ExpectClosedAndNothingElse(FirstSceneWindowClickTest& t) {
    ASSERT_TRUE(t.StepUntilShown([&] { return !t.TipShown(); }));
    t.RunFor(0.5, 0.05);
    EXPECT_FALSE(t.TipShown());
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    EXPECT_EQ(t.ConfHits(), t.confBefore);
    EXPECT_TRUE(ThirdParty::PlayerPrefs::HasKey("game.setting"));
    EXPECT_TRUE(t.Shown(t.launcher()->btnFixClient));
}

void ExpectQuitWithoutRepair(FirstSceneWindowClickTest& t) {
    ASSERT_TRUE(t.StepUntilShown([] { return Engine::Application::IsQuitRequested(); }));
    EXPECT_EQ(t.ConfHits(), t.confBefore);
    EXPECT_TRUE(ThirdParty::PlayerPrefs::HasKey("game.setting"));
    EXPECT_NE(t.View().tipText, kRepairText);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FirstSceneWindowClickTest,
    testing::Values(
        ClickRow{"quit_question_cancel",
                 OpenQuitQuestion,
                 kQuitText,
                 {"确定", "取消"},
                 1,
                 [](FirstSceneWindowClickTest& t) {
                     ExpectClosedAndNothingElse(t);
                     EXPECT_TRUE(t.Shown(t.launcher()->btnEnterGame));
                 }},
        ClickRow{"quit_question_confirm",
                 OpenQuitQuestion,
                 kQuitText,
                 {"确定", "取消"},
                 0,
                 ExpectQuitWithoutRepair},
        ClickRow{"repair_question_cancel",
                 OpenRepairQuestion,
                 kRepairText,
                 {"确定", "取消"},
                 1,
                 [](FirstSceneWindowClickTest& t) {
                     ExpectClosedAndNothingElse(t);
                     EXPECT_TRUE(t.Shown(t.launcher()->btnEnterGame));
                 }},
        ClickRow{"repair_question_confirm",
                 OpenRepairQuestion,
                 kRepairText,
                 {"确定", "取消"},
                 0,
                 [](FirstSceneWindowClickTest& t) {
                     // The repair wipes the preferences, then quits; the flow does not restart.
                     ASSERT_TRUE(t.StepUntilShown([] { return Engine::Application::IsQuitRequested(); }));
                     EXPECT_FALSE(ThirdParty::PlayerPrefs::HasKey("game.setting"));
                     EXPECT_EQ(t.ConfHits(), t.confBefore);
                 }},
        ClickRow{"retry_tip_retry",
                 OpenRetryTip,
                 kRetryText,
                 {"确定", "退出"},
                 0,
                 [](FirstSceneWindowClickTest& t) {
                     // The update is tried again (and fails again): not a repair question.
                     ASSERT_TRUE(
                         t.StepUntilShown([&] { return t.LookupHits() > t.lookupsBefore && t.TipShown(); }));
                     EXPECT_EQ(t.View().tipText, kRetryText);
                     EXPECT_EQ(t.ConfHits(), t.confBefore);
                     EXPECT_FALSE(Engine::Application::IsQuitRequested());
                 }},
        ClickRow{"retry_tip_quit", OpenRetryTip, kRetryText, {"确定", "退出"}, 1, ExpectQuitWithoutRepair}),
    [](const testing::TestParamInfo<ClickRow>& info) { return std::string(info.param.name); });

// ---- Where labels stand -------------------------------------------------------------------------

TEST_F(FirstSceneWindowTest, TheStepTextAndThePercentStandCentredOverTheBar) {
    // The configuration never answers, so the launcher waits on the loading screen.
    server->SetRoute(kConfPath, TestRoute::Silent());
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow(std::string(Host::FirstScene::kName)));
    ASSERT_TRUE(StepUntilShown([&] { return launcher() != nullptr && launcher()->isActiveAndEnabled(); }));
    ready* r = launcher();
    r->ShowUILoading(2);
    r->ForceHideLoading();
    r->goLoading->SetActive(true);
    r->goLoadingprogress->SetActive(true);
    r->SetReadyProgressValue(Engine::FormatArg(0.5f));
    r->lblLoadingTip->SetText("正在加载");
    Step();
    display->DrawFrame();
    auto shot = Shot("loading");
    struct Case {
        const char* name;
        UILabel* label;
    } cases[] = {{"percent", r->goLoadingprogress->GetComponent<UILabel>()},
                 {"step text", r->lblLoadingTip.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.label->text().empty());
        const Engine::Vector3 design =
            UIRoot::list().front()->transform()->InverseTransformPoint(c.label->transform()->position());
        const Engine::Vector2 centre = display->ToWindow({design.x, design.y});
        const SDL_FRect band{0, static_cast<float>(centre.y - c.label->height() / 2.0), 1280,
                             static_cast<float>(c.label->height())};
        const std::optional<PixelBox> box = TextBox(*shot, band);
        ASSERT_TRUE(box) << "no text drawn";
        EXPECT_NEAR(box->CentreX(), centre.x, 3);
        EXPECT_NEAR(box->CentreY(), centre.y, 4);
        EXPECT_NEAR(box->right - box->left + 1, c.label->printedSize().x, 6);
    }
}

}  // namespace
