#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Net/NetworkPump.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UISprite.h"
#include "tests/EngineLauncher/ReadyWindowsPeer.h"
#include "tests/ThirdParty/ServicesHarness.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

using Engine::DateTime;
using Engine::LogType;
using Engine::TimeSpan;

// Has to equal the key under which the component looks up the stored account; otherwise the
// account rows of the white list test could not match.
constexpr const char* kAccountKey = "mossbrewaccountid";

// The launcher root with the two windows as the scene lays them out: each window holds a scroll
// view around its message, the maintenance window a countdown label, and each button a "txt"
// child with its caption; the maintenance button's children are, in order, that caption, the
// background sprite and a decoration sprite. The scene binds the two buttons to their handlers.
class ReadyWindowsTest : public TestSupport::ServicesHarness {
protected:
    // How often the window check went on to the version gates: each time says so in the log.
    int GateSteps() const { return log.Count(LogType::Log, "StartStepByUpdateRes"); }

    // Which parts of the scene are filled in.
    struct Layout {
        // Clearing content, scrollViews or countdown withholds only the component's reference; the
        // objects are still built. Clearing captions or fadeSprites leaves the child objects out
        // altogether.
        bool content = true;
        bool scrollViews = true;
        bool countdown = true;
        bool captions = true;
        bool fadeSprites = true;
    };

    // The strings are loaded before Build, because Build hands the component a plain pointer to
    // them.
    ReadyWindowsTest() {
        WriteResource("UIString.txt", kStrings);
        strings = Engine::Resources::Load<Engine::TextAsset>("UIString");
        Build();
    }

    // May be called again within a test. It then creates a further launcher and points component,
    // peer and the widget pointers at it. A widget left out by the layout keeps its earlier
    // pointer, so a test with a poorer layout must not read that widget.
    void Build() {
        auto* root = Engine::GameObject::Create("Launcher");
        // The root stays inactive while the references are filled in, so the component does not
        // start on a half-built scene.
        root->SetActive(false);
        component = root->AddComponent<ready>();
        component->assetUIString = strings.get();
        auto* tip = Engine::GameObject::Create("Tip", root);
        component->goTip = tip;
        component->lblTip = MakeLabel(tip, "Text");
        component->btnTipConfirm = MakeButton(tip, "BtnConfirm");
        component->btnTipYES = MakeButton(tip, "BtnYes");
        component->btnTipNO = MakeButton(tip, "BtnNo");
        component->imgLogo = Engine::GameObject::Create("Logo", root)->AddComponent<UITexture>();
        component->lblApp = MakeLabel(root, "App");
        component->lblVersion = MakeLabel(root, "Version");

        auto* maintain = Engine::GameObject::Create("Maintain", root);
        maintainView = MakeScrollView(maintain, "ScrollView");
        auto* maintainContent = MakeLabel(maintainView->gameObject(), "Content");
        auto* maintainTime = MakeLabel(maintain, "Time");
        auto* maintainButton = Engine::GameObject::Create("BtnYes", maintain)->AddComponent<UIButton>();
        // Creation order matters here: the fade finds the button's children by position, so the
        // caption has to come before the background and the decoration.
        if (layout.captions) maintainCaption = MakeLabel(maintainButton->gameObject(), "txt");
        if (layout.fadeSprites) {
            background =
                Engine::GameObject::Create("Bg", maintainButton->gameObject())->AddComponent<UISprite>();
            // The colour the button has at rest; the fade test expects this name again once the
            // grey time is over.
            background->SetSpriteName("button_blue");
            decoration =
                Engine::GameObject::Create("Deco", maintainButton->gameObject())->AddComponent<UISprite>();
        }

        auto* loginBox = Engine::GameObject::Create("LoginBox", root);
        loginBoxView = MakeScrollView(loginBox, "ScrollView");
        auto* loginBoxContent = MakeLabel(loginBoxView->gameObject(), "Content");
        auto* loginBoxButton = Engine::GameObject::Create("BtnYes", loginBox)->AddComponent<UIButton>();
        if (layout.captions) loginBoxCaption = MakeLabel(loginBoxButton->gameObject(), "txt");

        component->goMaintain = maintain;
        if (layout.scrollViews) component->scrollViewMaintain = maintainView;
        if (layout.content) component->lblMaintainContent = maintainContent;
        if (layout.countdown) component->lblMaintainTime = maintainTime;
        component->btnMaintainsYES = maintainButton;
        component->goLoginBox = loginBox;
        if (layout.scrollViews) component->scrollViewLoginBox = loginBoxView;
        if (layout.content) component->lblLoginBoxContent = loginBoxContent;
        component->btnLoginBoxYES = loginBoxButton;
        // The handlers capture a copy of this pointer and not the member, so a button from an
        // earlier Build keeps calling its own launcher after component has moved on.
        ready* self = component;
        EventDelegate::Set(maintainButton->onClick, EventDelegate(self, "OnBtnClickMaintainYES",
                                                                  [self] { self->OnBtnClickMaintainYES(); }));
        EventDelegate::Set(loginBoxButton->onClick, EventDelegate(self, "OnBtnClickLoginBoxYES",
                                                                  [self] { self->OnBtnClickLoginBoxYES(); }));
        // Taken from the local objects and not from the component's fields, so the labels stay
        // readable when the layout withholds the references.
        maintainLabel = maintainContent;
        timeLabel = maintainTime;
        loginBoxLabel = loginBoxContent;

        maintain->SetActive(false);
        loginBox->SetActive(false);
        // The peer holds a reference and cannot be reassigned, so a second Build constructs a new
        // one in place.
        peer.emplace(*component);
        // The configuration step counts as running, so the fetches these tests provoke end at
        // its re-entry guard; the tests that watch the fetches open it (ServeConfiguration).
        peer->IsLoadingLoadConf() = true;
        // Comes after the references and the running flag are set, since the frames that follow
        // already ask for the configuration.
        root->SetActive(true);
        // The start frame and the next: strings loaded, the configuration asked for.
        RunFrames(2, 0.25);
        // A configuration reply arrived just now, and the server's clock reads kServerNow.
        peer->SetServerClock(kServerNow);
    }

    // The view and its clipping panel share one object. The clip area of 300 by 200 is larger than
    // the 200 by 40 given to the content label, so the scroll test moves the view by hand and does
    // not depend on long text.
    static UIScrollView* MakeScrollView(Engine::GameObject* parent, const char* name) {
        auto* go = Engine::GameObject::Create(name, parent);
        auto* panel = go->AddComponent<UIPanel>();
        panel->SetClipping(UIPanel::Clipping::SoftClip);
        panel->SetClipSoftness({0, 0});
        panel->SetRect(0, 0, 300, 200);
        auto* view = go->AddComponent<UIScrollView>();
        view->movement = UIScrollView::Movement::Vertical;
        return view;
    }

    // Serves the tip's buttons, which always have a caption. The window buttons are built
    // separately because the layout may leave their captions out.
    static UIButton* MakeButton(Engine::GameObject* parent, const char* name) {
        auto* button = Engine::GameObject::Create(name, parent)->AddComponent<UIButton>();
        MakeLabel(button->gameObject(), "txt");
        return button;
    }

    static UILabel* MakeLabel(Engine::GameObject* parent, const char* name) {
        auto* label = Engine::GameObject::Create(name, parent)->AddComponent<UILabel>();
        label->SetDimensions(200, 40);
        return label;
    }

    // The launcher's requests go to a test server from now on, which answers the configuration
    // request with an empty body: the step ends on its retry tip before it reads a server date,
    // so the configuration and the server clock the tests set stay, and the next fetch sends a
    // request again. The step's re-entry guard is opened.
    void ServeConfiguration() {
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        server->SetRoute(kConfPath, TestSupport::TestRoute::Answer(200));
        LauncherSettings current = LauncherSettings::Current();
        current.caBundlePath = certificates.caFile.string();
        current.confUrl = server->Url("/clientCfg/{0}");
        current.updateUrl = server->Url("/Res");
        LauncherSettings::Install(current);
        peer->IsLoadingLoadConf() = false;
    }
    // A request was sent and is not yet answered. A fetch registers its request at once, and
    // the request stays at least until the next frame.
    static bool FetchUnderWay() { return Net::NetworkPump::Instance().HasTransfers(); }
    // Lets the requests under way end; then how many reached the server in all.
    int ConfRequests() {
        EXPECT_TRUE(TestSupport::RunUntilNetworkIdle());
        return server->Hits(kConfPath);
    }

    // Reads the window's own active flag, which does not depend on whether its parents are active.
    bool MaintainShown() const { return component->goMaintain->activeSelf(); }
    bool LoginBoxShown() const { return component->goLoginBox->activeSelf(); }

    // Maintenance on from kStart to kEnd; the server clock set to `server`.
    void SetMaintenance(DateTime server) {
        peer->IsMaintain() = true;
        peer->MaintainStart() = kStart;
        // Both bounds are overwritten on each call, so a test that wants another end has to set it
        // afterwards.
        peer->MaintainEnd() = kEnd;
        peer->SetServerClock(server);
    }
    // Uses the same hours as maintenance but leaves the server clock alone. Build sets that clock
    // to 9:00, an hour before the start, so a test has to move the clock, or the notice's start,
    // before the notice is due.
    void SetNotice() {
        peer->IsLoginBox() = true;
        peer->LoginBoxStart() = kStart;
        peer->LoginBoxEnd() = kEnd;
    }

    // The platform code is 0 (the device answers none), so the request names that code.
    static constexpr const char* kConfPath = "/clientCfg/0";
    static inline const DateTime kServerNow{2026, 3, 1, 9, 0, 0};
    static inline const DateTime kStart{2026, 3, 1, 10, 0, 0};
    static inline const DateTime kEnd{2026, 3, 1, 12, 0, 0};

    // The component's code names the keys without the suffix: CountdownFor gives MaintainTimeDay,
    // and the text stands under MaintainTimeDay_3. The blanks around the equals sign belong to
    // neither side, so the caption is expected to read "Refresh" without a leading blank.
    static constexpr const char* kStrings =
        "Yes_3 = OK\n"
        "Refresh_3 = Refresh\n"
        "MaintainTimeDay_3 = {0} d {1} h {2} m {3} s\n"
        "MaintainTimeHour_3 = {0} h {1} m {2} s\n"
        "MaintainTimeMinute_3 = {0} m {1} s\n"
        "MaintainTimeSecond_3 = {0} s\n";

    Layout layout;
    std::shared_ptr<Engine::TextAsset> strings;
    ready* component = nullptr;
    std::optional<ReadyWindowsPeer> peer;
    UIScrollView* maintainView = nullptr;
    UIScrollView* loginBoxView = nullptr;
    UILabel* maintainLabel = nullptr;
    UILabel* timeLabel = nullptr;
    UILabel* loginBoxLabel = nullptr;
    UILabel* maintainCaption = nullptr;
    UILabel* loginBoxCaption = nullptr;
    UISprite* background = nullptr;
    UISprite* decoration = nullptr;
    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
};

TEST_F(ReadyWindowsTest, TheServerClockRunsOnFromTheLastReplyWithTheDeviceClock) {
    RunFor(10, 0.25);
    // The result is the last reply's time plus the device time passed since then: 9:00:00 plus ten
    // seconds of frames.
    EXPECT_EQ(component->GetSDKServerTime(), kServerNow + TimeSpan(0, 0, 10));

    // A server date at the end of the calendar stays there instead of overflowing.
    peer->SetServerClock(DateTime::MaxValue());
    RunFor(1, 0.25);
    EXPECT_EQ(component->GetSDKServerTime(), DateTime::MaxValue());
}

TEST_F(ReadyWindowsTest, BeforeAnyReplyTheServerClockIsTheDeviceClock) {
    auto* other = Engine::GameObject::Create("Other");
    // Kept inactive so this component never starts and never receives a server time. The exact
    // comparison below works because the device clock does not move between the two reads.
    other->SetActive(false);
    auto* fresh = other->AddComponent<ready>();
    RunFor(5, 0.25);
    EXPECT_EQ(fresh->GetSDKServerTime(), DateTime::Now());
}

TEST_F(ReadyWindowsTest, TheMaintenanceDecisionHasInclusiveBoundsAndLetsTheWhiteListPassAfterConfirming) {
    struct Row {
        const char* name;
        bool review;
        bool whiteListed;
        bool confirmed;
        DateTime server;
        bool due;
    };
    const TimeSpan second(0, 0, 1);
    const Row rows[] = {
        {"inside the window", false, false, false, kStart + TimeSpan(1, 0, 0), true},
        {"review build", true, false, false, kStart + TimeSpan(1, 0, 0), false},
        {"at the start", false, false, false, kStart, true},
        {"one second before", false, false, false, kStart - second, false},
        {"at the end", false, false, false, kEnd, true},
        {"one second after", false, false, false, kEnd + second, false},
        {"white-listed before the window", false, true, false, kStart - TimeSpan(5, 0, 0), true},
        {"white-listed after confirming", false, true, true, kStart + TimeSpan(1, 0, 0), false},
        {"white-listed after the end", false, true, false, kEnd + TimeSpan(5, 0, 0), true},
        {"white-listed review build", true, true, false, kStart + TimeSpan(1, 0, 0), false},
    };
    peer->m_ip() = "10.0.0.7";
    int gates = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetMaintenance(row.server);
        // The notice is due too; it must never show while maintenance is due, nor in the review build.
        SetNotice();
        peer->IsConfirmLoginBox() = false;
        peer->m_strReviewAppVersion() = row.review ? settings.version : "0.9.0";
        peer->m_lstWhiteListIP() =
            row.whiteListed ? std::vector<std::string>{"10.0.0.7"} : std::vector<std::string>{};
        peer->IsConfirmMaintain() = row.confirmed;

        component->StartStepByCheckWindowsTip();

        EXPECT_EQ(MaintainShown(), row.due);
        // Guarded by the timer itself, not the expected value, so a missing timer fails this row
        // instead of ending the binary.
        const ThirdParty::CBaseTimer* timer = peer->countdown().timer();
        EXPECT_EQ(timer != nullptr, row.due);
        if (row.due && timer != nullptr) {
            EXPECT_TRUE(timer->IsActive());
        }
        const bool noticeShown = !row.due && !row.review && kStart <= row.server && row.server <= kEnd;
        EXPECT_EQ(LoginBoxShown(), noticeShown);
        if (!row.due && !noticeShown) ++gates;
        EXPECT_EQ(GateSteps(), gates);
    }
}

TEST_F(ReadyWindowsTest, MaintenanceSwitchedOffShowsNothingAndDropsTheTick) {
    SetMaintenance(kStart);
    component->StartStepByCheckWindowsTip();
    ASSERT_NE(peer->countdown().timer(), nullptr);

    peer->IsMaintain() = false;
    component->StartStepByCheckWindowsTip();

    EXPECT_FALSE(MaintainShown());
    EXPECT_EQ(peer->countdown().timer(), nullptr);
    EXPECT_EQ(GateSteps(), 1);
}

TEST_F(ReadyWindowsTest, TheWindowCheckShowsMaintenanceFirstThenTheNoticeElseGoesOnOnce) {
    SetMaintenance(kStart + TimeSpan(0, 30, 0));
    SetNotice();
    component->StartStepByCheckWindowsTip();
    EXPECT_TRUE(MaintainShown());
    EXPECT_FALSE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 0);

    // Maintenance lifted: the check hides the maintenance window and shows the notice.
    peer->IsMaintain() = false;
    component->StartStepByCheckWindowsTip();
    EXPECT_FALSE(MaintainShown());
    EXPECT_TRUE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 0);

    // The notice over as well: the check hides it and goes on to the version gates, once.
    peer->IsLoginBox() = false;
    component->StartStepByCheckWindowsTip();
    EXPECT_FALSE(MaintainShown());
    EXPECT_FALSE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 1);
    EXPECT_EQ(log.Count(LogType::Log, "StartStepByUpdateRes"), 1);
}

TEST_F(ReadyWindowsTest, ShowingAWindowFillsItsTextAndScrollsItBackToTheStart) {
    // Where each view shows its content from the start; then both are scrolled away.
    component->goMaintain->SetActive(true);
    component->goLoginBox->SetActive(true);
    maintainView->ResetPosition();
    loginBoxView->ResetPosition();
    // The start positions are measured from a reset view and not written as numbers, so the test
    // does not depend on how the view places its content.
    const Engine::Vector3 maintainStart = maintainView->transform()->localPosition();
    const Engine::Vector3 loginBoxStart = loginBoxView->transform()->localPosition();
    maintainView->MoveRelative({0, 120, 0});
    loginBoxView->MoveRelative({0, 80, 0});
    // Makes sure the move took effect; without it the later comparison would pass even if showing
    // the window did not scroll back.
    ASSERT_NE(maintainView->transform()->localPosition(), maintainStart);
    component->goMaintain->SetActive(false);
    component->goLoginBox->SetActive(false);

    SetMaintenance(kStart);
    peer->MaintainContent() = "Down for maintenance\nback soon";
    component->StartStepByCheckWindowsTip();
    EXPECT_TRUE(MaintainShown());
    EXPECT_EQ(maintainLabel->text(), "Down for maintenance\nback soon");
    EXPECT_EQ(maintainView->transform()->localPosition(), maintainStart);

    peer->IsMaintain() = false;
    SetNotice();
    peer->SetServerClock(kStart);
    peer->LoginBoxContent() = "New event today";
    component->StartStepByCheckWindowsTip();
    EXPECT_TRUE(LoginBoxShown());
    EXPECT_EQ(loginBoxLabel->text(), "New event today");
    EXPECT_EQ(loginBoxView->transform()->localPosition(), loginBoxStart);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(ReadyWindowsTest, TheCountdownShowsTheLargestUnitLeft) {
    struct Row {
        TimeSpan left;
        std::string key;
        std::vector<int> args;
    };
    const Row rows[] = {
        {TimeSpan(168, 0, 0), "", {}},
        {TimeSpan(200, 0, 0), "", {}},
        {TimeSpan(167, 59, 59), "MaintainTimeDay", {6, 23, 59, 59}},
        {TimeSpan(1, 0, 0, 5), "MaintainTimeDay", {1, 0, 0, 5}},
        {TimeSpan(1, 0, 0), "MaintainTimeHour", {1, 0, 0}},
        {TimeSpan(23, 59, 59), "MaintainTimeHour", {23, 59, 59}},
        {TimeSpan(0, 1, 0), "MaintainTimeMinute", {1, 0}},
        {TimeSpan(0, 59, 59), "MaintainTimeMinute", {59, 59}},
        {TimeSpan(0, 0, 59), "MaintainTimeSecond", {59}},
        // Fractions of a second are dropped.
        {TimeSpan(0, 0, 0, 1, 999), "MaintainTimeSecond", {1}},
        {TimeSpan(), "MaintainTimeSecond", {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left.ToString());
        const auto countdown = MaintenanceCountdown::CountdownFor(row.left);
        EXPECT_EQ(countdown.key, row.key);
        EXPECT_EQ(countdown.args, row.args);
    }
}

TEST_F(ReadyWindowsTest, TheCountdownEndsOnlyOnceTheServerClockPassesTheEnd) {
    SetMaintenance(kEnd);
    timeLabel->SetText("stale");
    EXPECT_TRUE(peer->countdown().UpdateTime());

    // A week or more away: an empty countdown, and the window stays.
    peer->MaintainEnd() = kEnd + TimeSpan(168, 0, 0);
    timeLabel->SetText("stale");
    EXPECT_TRUE(peer->countdown().UpdateTime());
    EXPECT_EQ(timeLabel->text(), "");

    peer->MaintainEnd() = kEnd - TimeSpan(0, 0, 0, 0, 1);
    timeLabel->SetText("stale");
    EXPECT_FALSE(peer->countdown().UpdateTime());
    EXPECT_EQ(timeLabel->text(), "");
}

TEST_F(ReadyWindowsTest, TheTickRunsEverySecondOfUnscaledTimeAndFetchesAgainWhenMaintenanceEnds) {
    // Game time stands still; the countdown follows the unscaled clock all the same.
    Engine::Time::SetTimeScale(0);
    const double gameTime = Engine::Time::time();
    RunFrames(4, 0.25);
    ServeConfiguration();
    SetMaintenance(kStart);
    peer->MaintainEnd() = kStart + TimeSpan(0, 0, 0, 2, 500);
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(MaintainShown());
    EXPECT_EQ(timeLabel->text(), "2 s");

    // The text changes only on the ticks, one second apart; the tick that finds the end passed
    // empties it and asks for the configuration again.
    const char* expected[] = {"2 s", "2 s", "2 s", "1 s", "1 s", "1 s", "1 s", "0 s", "0 s", "0 s", "0 s"};
    for (int frame = 0; frame < 11; ++frame) {
        Step(0.25);
        SCOPED_TRACE(frame);
        EXPECT_EQ(timeLabel->text(), expected[frame]);
        ASSERT_NE(peer->countdown().timer(), nullptr);
        EXPECT_FALSE(FetchUnderWay());
    }
    Step(0.25);
    EXPECT_EQ(peer->countdown().timer(), nullptr);
    EXPECT_TRUE(FetchUnderWay());
    EXPECT_EQ(timeLabel->text(), "");
    EXPECT_EQ(ConfRequests(), 1);

    // Without a tick nothing more happens until the next window check.
    RunFrames(20, 0.25);
    EXPECT_FALSE(FetchUnderWay());
    EXPECT_EQ(ConfRequests(), 1);
    EXPECT_EQ(Engine::Time::time(), gameTime);
}

TEST_F(ReadyWindowsTest, TheCountdownLabelShowsTheFormattedText) {
    struct Row {
        TimeSpan left;
        const char* text;
    };
    const Row rows[] = {
        {TimeSpan(1, 0, 0, 5), "1 d 0 h 0 m 5 s"},
        {TimeSpan(2, 3, 4), "2 h 3 m 4 s"},
        {TimeSpan(0, 10, 0), "10 m 0 s"},
        {TimeSpan(0, 0, 59), "59 s"},
        {TimeSpan(), "0 s"},
        {TimeSpan(7, 0, 0, 0), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        SetMaintenance(kStart);
        // Has to follow SetMaintenance, which puts the end back to kEnd.
        peer->MaintainEnd() = kStart + row.left;
        component->StartStepByCheckWindowsTip();
        EXPECT_TRUE(MaintainShown());
        // The check writes the countdown at once, without waiting for a tick, so no frames are run
        // between the rows.
        EXPECT_EQ(timeLabel->text(), row.text);
    }
}

TEST_F(ReadyWindowsTest, ACountdownTextWhoseFormatDoesNotFitIsShownAsItStands) {
    // A second launcher whose strings ask for a value the countdown does not pass.
    WriteResource("UIStringBroken.txt", "MaintainTimeSecond_3 = {0} of {1} s\n");
    // The new asset replaces the one in strings before Build, which passes it on to the new
    // launcher.
    strings = Engine::Resources::Load<Engine::TextAsset>("UIStringBroken");
    Build();
    // Drops whatever was logged while the two launchers were built, so the counts below cover only
    // the check.
    log.Clear();
    SetMaintenance(kStart);
    peer->MaintainEnd() = kStart + TimeSpan(0, 0, 30);
    component->StartStepByCheckWindowsTip();

    EXPECT_TRUE(MaintainShown());
    EXPECT_EQ(timeLabel->text(), "{0} of {1} s");
    // The count is narrowed to this key because these strings have no button captions either.
    EXPECT_EQ(log.Count(LogType::Error, "FormatStringByKey MaintainTimeSecond"), 1);
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

TEST_F(ReadyWindowsTest, TheButtonCaptionsComeFromTheStrings) {
    ASSERT_NE(maintainCaption, nullptr);
    SetMaintenance(kStart);
    component->StartStepByCheckWindowsTip();
    // A player who is not white-listed can only ask again, so the button offers a refresh. For a
    // white-listed player a press lets the next check pass, and the caption is "OK".
    EXPECT_EQ(maintainCaption->text(), "Refresh");

    peer->m_ip() = "10.0.0.7";
    peer->m_lstWhiteListIP() = {"10.0.0.7"};
    // The window is already up; running the check again still renews the caption.
    component->StartStepByCheckWindowsTip();
    EXPECT_EQ(maintainCaption->text(), "OK");

    peer->IsMaintain() = false;
    // The clock still reads kStart from SetMaintenance, and the start of the notice is inclusive,
    // so the notice is due.
    SetNotice();
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(LoginBoxShown());
    EXPECT_EQ(loginBoxCaption->text(), "OK");
}

TEST_F(ReadyWindowsTest, AWhiteListedPlayerPastTheEndIsAskedAgainAtTheFirstTick) {
    peer->m_ip() = "10.0.0.7";
    peer->m_lstWhiteListIP() = {"10.0.0.7"};
    RunFrames(4, 0.25);
    ServeConfiguration();
    SetMaintenance(kEnd + TimeSpan(0, 10, 0));
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(MaintainShown());
    EXPECT_EQ(timeLabel->text(), "");

    for (int frame = 0; frame < 3; ++frame) {
        Step(0.25);
        EXPECT_FALSE(FetchUnderWay()) << frame;
    }
    Step(0.25);
    EXPECT_TRUE(FetchUnderWay());
    EXPECT_EQ(peer->countdown().timer(), nullptr);
    EXPECT_EQ(ConfRequests(), 1);
}

TEST_F(ReadyWindowsTest, TheNoticeDismissedOnceIsNotShownAgain) {
    ServeConfiguration();
    SetNotice();
    peer->SetServerClock(kStart + TimeSpan(0, 0, 1));
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 0);

    // The scene's button runs the handler: no new request, the check runs again at once.
    component->btnLoginBoxYES->OnClick();
    EXPECT_TRUE(peer->IsConfirmLoginBox());
    EXPECT_FALSE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 1);
    EXPECT_EQ(ConfRequests(), 0);

    // A later configuration still announces it.
    component->StartStepByCheckWindowsTip();
    EXPECT_FALSE(LoginBoxShown());
    EXPECT_EQ(GateSteps(), 2);
}

TEST_F(ReadyWindowsTest, TheMaintenanceButtonFetchesAgainAndLeavesTheWindowUpToTheNextCheck) {
    ServeConfiguration();
    SetMaintenance(kStart + TimeSpan(0, 30, 0));
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(MaintainShown());

    component->btnMaintainsYES->OnClick();
    EXPECT_TRUE(peer->IsConfirmMaintain());
    EXPECT_TRUE(FetchUnderWay());
    EXPECT_EQ(ConfRequests(), 1);
    EXPECT_TRUE(MaintainShown());

    // Not white-listed: the confirmation does not let the player pass while maintenance is due.
    component->StartStepByCheckWindowsTip();
    EXPECT_TRUE(MaintainShown());
    EXPECT_EQ(GateSteps(), 0);
    RunFor(3, 0.25);
}

TEST_F(ReadyWindowsTest, AWhiteListedPlayerPassesAfterPressingAndTheNoticeMayFollow) {
    peer->m_ip() = "10.0.0.7";
    peer->m_lstWhiteListIP() = {"10.0.0.7"};
    SetMaintenance(kStart - TimeSpan(2, 0, 0));
    SetNotice();
    peer->LoginBoxStart() = kStart - TimeSpan(3, 0, 0);
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(MaintainShown());

    component->OnBtnClickMaintainYES();
    component->StartStepByCheckWindowsTip();
    EXPECT_FALSE(MaintainShown());
    EXPECT_EQ(peer->countdown().timer(), nullptr);
    EXPECT_TRUE(LoginBoxShown());
    RunFor(3, 0.25);
}

TEST_F(ReadyWindowsTest, TheWhiteListMatchesAddressesInAnyCaseAndAccountsExactly) {
    struct Row {
        const char* name;
        std::string ip;
        std::vector<std::string> ips;
        // Absent means nothing is stored under the key, which differs from a stored empty text.
        // Neither may match an empty entry in the account list.
        std::optional<std::string> account;
        std::vector<std::string> accounts;
        bool expected;
    };
    const Row rows[] = {
        {"address listed", "10.0.0.2", {"10.0.0.1", "10.0.0.2"}, std::nullopt, {}, true},
        {"address listed in upper case", "fe80::a", {"FE80::A"}, std::nullopt, {}, true},
        {"client address in upper case", "FE80::A", {"fe80::a"}, std::nullopt, {}, true},
        {"entries are not trimmed", "10.0.0.2", {" 10.0.0.2"}, std::nullopt, {}, false},
        {"no address skips the address list", "", {""}, std::nullopt, {""}, false},
        {"no stored account", "10.0.0.9", {"10.0.0.1"}, std::nullopt, {""}, false},
        {"account listed", "10.0.0.9", {"10.0.0.1"}, "Player01", {"Other", "Player01"}, true},
        {"account listed in another case", "10.0.0.9", {}, "Player01", {"player01"}, false},
        {"account with no address", "", {}, "Player01", {"Player01"}, true},
        {"stored empty account", "", {}, "", {""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the account left by the previous row; otherwise the rows without a stored
        // account would still find one.
        Engine::PlayerPrefs::DeleteKey(kAccountKey);
        if (row.account) ThirdParty::BaseUtil::SaveEncryptString(kAccountKey, *row.account);
        peer->m_ip() = row.ip;
        peer->m_lstWhiteListIP() = row.ips;
        peer->m_lstWhiteListAccount() = row.accounts;
        EXPECT_EQ(component->IsWhiteList(), row.expected);
    }
}

TEST_F(ReadyWindowsTest, TheReviewBuildIsTheExactAppVersion) {
    struct Row {
        std::string review;
        bool expected;
    };
    settings.version = "2.3.1";
    // The new version has to be applied before the component can compare against it.
    ApplySettings();
    // The comparison is of whole texts: a longer number, a trailing blank or a missing part makes
    // it another version, and an empty review version matches no build.
    const Row rows[] = {{"2.3.1", true}, {"", false}, {"2.3.10", false}, {"2.3.1 ", false}, {"2.3", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.review);
        peer->m_strReviewAppVersion() = row.review;
        EXPECT_EQ(component->IsReviewStoreVersion(), row.expected);
    }
}

TEST_F(ReadyWindowsTest, APressGreysTheButtonForThreeSecondsOfGameTimeAndASecondPressRestartsIt) {
    // Game time runs at half speed: three seconds of it take six on the device.
    Engine::Time::SetTimeScale(0.5);
    ASSERT_NE(maintainCaption, nullptr);
    const auto expectGray = [&](bool gray) {
        EXPECT_EQ(background->spriteName(), gray ? "button_gray" : "button_blue");
        EXPECT_EQ(maintainCaption->effectColor(), gray ? MaintenanceCountdown::disableEffect : MaintenanceCountdown::activeEffect);
        EXPECT_EQ(decoration->color(), gray ? MaintenanceCountdown::disableEffect : MaintenanceCountdown::activeEffectBg);
    };

    SetMaintenance(kStart);
    component->StartStepByCheckWindowsTip();
    ASSERT_TRUE(MaintainShown());
    component->OnBtnClickMaintainYES();
    expectGray(true);
    EXPECT_TRUE(component->btnMaintainsYES->isEnabled());
    const Engine::Coroutine first = peer->countdown().fade();
    EXPECT_TRUE(first);

    // A second press 2 s of game time later: the first fade stops, a new one starts.
    RunFor(4, 0.25);
    expectGray(true);
    component->OnBtnClickMaintainYES();
    EXPECT_NE(peer->countdown().fade(), first);
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(component), 1u);

    // 1 s of game time after the first fade would have ended, the button is still grey.
    RunFor(4, 0.25);
    expectGray(true);
    // Exactly 3 s of game time after the last press it turns blue.
    RunFor(1.75, 0.25);
    expectGray(true);
    Step(0.25);
    expectGray(false);
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(component), 0u);
    EXPECT_TRUE(component->btnMaintainsYES->isEnabled());
}

TEST_F(ReadyWindowsTest, MissingSceneReferencesAreSkippedAndReportedOnce) {
    // A second launcher whose scene lacks the labels, the scroll views, the captions and the
    // button's fade pieces.
    layout = Layout{false, false, false, false, false};
    Build();
    SetMaintenance(kStart);
    SetNotice();
    // The second round passes the same missing pieces again, so a message logged on each pass
    // would show up as a count of 2.
    for (int round = 0; round < 2; ++round) {
        peer->IsMaintain() = true;
        // Both confirmations are cleared in each round, so that neither window is held back by the
        // press or by an earlier dismissal.
        peer->IsConfirmMaintain() = false;
        component->StartStepByCheckWindowsTip();
        EXPECT_TRUE(MaintainShown());
        component->OnBtnClickMaintainYES();
        peer->IsMaintain() = false;
        peer->IsConfirmLoginBox() = false;
        component->StartStepByCheckWindowsTip();
        EXPECT_TRUE(LoginBoxShown());
    }
    // Lets the fade come to its end before the log is counted, so that a message logged late is
    // included.
    RunFor(3, 0.25);

    // The numbered children are the positions the fade looks up; with captions and fade sprites
    // left out, the button has no children.
    const char* missing[] = {
        "lblMaintainContent",
        "scrollViewMaintain",
        "btnMaintainsYES/txt",
        "lblMaintainTime",
        "btnMaintainsYES child 0 (label)",
        "btnMaintainsYES child 1 (background sprite)",
        "btnMaintainsYES child 2 (decoration sprite)",
        "lblLoginBoxContent",
        "scrollViewLoginBox",
        "btnLoginBoxYES/txt",
    };
    for (const char* name : missing) {
        EXPECT_EQ(log.Count(LogType::Error, std::string("ready: the scene has no ") + name), 1) << name;
    }
    // The total has to equal the list, so an error about anything else fails the test. The log was
    // not cleared, which extends this to both Build calls.
    EXPECT_EQ(log.Count(LogType::Error), static_cast<int>(std::size(missing)));
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

TEST_F(ReadyWindowsTest, WithoutTheWindowRootsNothingIsShownAndTheFadeEndsAtOnce) {
    component->goMaintain = nullptr;
    component->goLoginBox = nullptr;
    component->btnMaintainsYES = nullptr;
    SetMaintenance(kStart);

    component->StartStepByCheckWindowsTip();
    // Called directly, because the check above stops at maintenance and does not get as far as the
    // notice.
    component->ShowLoginBoxWindows();
    component->OnBtnClickMaintainYES();

    // With no button there is nothing to turn grey, so no routine is left waiting for three
    // seconds.
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(component), 0u);
    // Compares the complete error list in order, so a repeated message or an extra one fails as
    // well.
    EXPECT_EQ(Lines(LogType::Error), (std::vector<std::string>{"ready: the scene has no goMaintain",
                                                               "ready: the scene has no goLoginBox",
                                                               "ready: the scene has no btnMaintainsYES"}));
}

}  // namespace
