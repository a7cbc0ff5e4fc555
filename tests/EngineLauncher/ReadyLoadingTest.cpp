// The loading screen, the false progress on a fixed frame time, and the progress operations the
// game calls.

#include "ThirdParty/Util/BaseUtil.h"
#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

// Twenty frames make one second, so at a speed of 0.2 per second each fast step adds 0.01.
constexpr double kFrame = 0.05;

class ReadyLoadingTest : public TestSupport::ReadyHarness {
protected:
    // The stored account decides the pace of the bar: with one it runs at full speed, without one
    // in slow mode. It is saved before the launcher starts, so that no start-up code can miss it.
    void StartWithAccount(bool stored) {
        if (stored) ThirdParty::BaseUtil::SaveEncryptString("mossbrewaccountid", "player-1");
        StartLauncher();
        Step(kFrame);  // later frames and the first progress step see the fixed frame time
    }
    // Counts the routines the scheduler still runs for the launcher, whichever call started them.
    // The tests read 0 as a bar at rest, which holds only while nothing else is pending.
    size_t Routines() { return Engine::RoutineScheduler::Instance().RunningCount(&launcher()); }
    float Value() { return ReadyTestPeer::flaseProgressValue(launcher()); }
    // Frames until the progress routine ends.
    int FramesUntilRest(int limit = 1000) {
        // The limit keeps a bar that never rests from hanging the test; the count then comes back
        // as the limit itself.
        int frames = 0;
        while (Routines() > 0 && frames < limit) {
            Step(kFrame);
            ++frames;
        }
        return frames;
    }
};

TEST(ProgressText, Table) {
    struct Case {
        float value;
        const char* text;
    };
    // The percentage keeps at most one decimal and drops zeros on both sides of the point: 0.1234
    // gives 12.34 and so "12.3%", 0.004 gives 0.4 and so ".4%", and 0 has no digit left, which
    // leaves a bare "%".
    for (const Case& c : {Case{0.5f, "50%"}, Case{0.1234f, "12.3%"}, Case{0.004f, ".4%"}, Case{0, "%"},
                          Case{0.49f, "49%"}, Case{1, "100%"}}) {
        EXPECT_EQ(ready::ProgressText(c.value), c.text) << c.value;
    }
}

TEST_F(ReadyLoadingTest, StepOneRunsFastToNinetyPercentOfTheTargetThenSlowlyToRest) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    EXPECT_TRUE(scene.loading->activeSelf());
    EXPECT_TRUE(scene.progress->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::bSlowSpeedMode(launcher()));
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingPrecentMax(launcher()), 0.5f);
    // The first step runs in the frame of the call: 0.2 per second for 0.05 s.
    EXPECT_NEAR(Value(), 0.01f, 1e-6);
    EXPECT_EQ(scene.progressLabel->text(), "1%");
    // With the step made in the call this is twenty steps of 0.01.
    RunFrames(19, kFrame);
    EXPECT_NEAR(Value(), 0.20f, 1e-5);
    // 0.45 after 2.25 s (one fast step more when the float sum falls just short of it).
    RunFrames(25, kFrame);
    EXPECT_NEAR(Value(), 0.45f, 1e-4);
    if (Value() < 0.45f) Step(kFrame);
    // From there a tenth of the speed, up to the target less 0.01, which takes about 2 s more.
    const float slow = Value();
    Step(kFrame);
    EXPECT_NEAR(Value() - slow, 0.001f, 1e-6);
    const int rest = FramesUntilRest();
    // Slow steps are 0.001. From about 0.451 to 0.49 takes some 39 of them; if the extra fast step
    // was needed, the count starts near 0.461 and takes about 29. The range covers both cases and
    // the frame in which the routine ends.
    EXPECT_GE(rest, 28);
    EXPECT_LE(rest, 42);
    EXPECT_GE(Value(), 0.49f);
    // The last slow step may start just below 0.49 and overshoot by up to 0.001, hence either
    // label in the next check.
    EXPECT_LT(Value(), 0.4911f);
    EXPECT_TRUE(scene.progressLabel->text() == "49%" || scene.progressLabel->text() == "49.1%")
        << scene.progressLabel->text();
    // At rest, the bar no longer moves.
    const float at = Value();
    RunFrames(5, kFrame);
    EXPECT_FLOAT_EQ(Value(), at);
}

TEST_F(ReadyLoadingTest, WithoutAStoredAccountTheBarRunsAtSevenTenths) {
    StartWithAccount(false);
    launcher().ShowUILoading(1);
    EXPECT_TRUE(ReadyTestPeer::bSlowSpeedMode(launcher()));
    // Twenty steps of 0.2 * 0.7 * 0.05 = 0.007 make 0.14.
    RunFrames(19, kFrame);
    EXPECT_NEAR(Value(), 0.14f, 1e-5);
    FramesUntilRest();
    EXPECT_GE(Value(), 0.49f);
    // A slow step is 0.0007 here, so the overshoot ends at about 0.4907 at most.
    EXPECT_LT(Value(), 0.4908f);
}

TEST_F(ReadyLoadingTest, StepTwoAfterRestMovesOneSmallStepThenRests) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    FramesUntilRest();
    const float before = Value();
    launcher().ShowUILoading(2);
    // The call makes one step at once, even for a bar that was already at rest: 0.2 * 0.05 / 10 =
    // 0.001. The routine is then still alive and ends in the next frame without moving the value
    // again.
    EXPECT_NEAR(Value(), before + 0.001f, 1e-6);
    EXPECT_EQ(Routines(), 1u);
    Step(kFrame);
    EXPECT_EQ(Routines(), 0u);
    EXPECT_NEAR(Value(), before + 0.001f, 1e-6);
}

TEST_F(ReadyLoadingTest, AValueAboveTheTargetEndsTheBarAndAStepTwoMovesItDownOnce) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    // 0.9 lies beyond the target of 0.5. The running bar does not pull it back but simply ends,
    // and the value stays until the next step call.
    launcher().SetReadyProgressValue(0.9f);
    EXPECT_EQ(scene.progressLabel->text(), "90%");
    Step(kFrame);
    EXPECT_EQ(Routines(), 0u);
    EXPECT_FLOAT_EQ(Value(), 0.9f);
    launcher().ShowUILoading(2);
    // The single step goes towards the target, so from above it is subtracted: 0.9 - 0.001.
    EXPECT_NEAR(Value(), 0.899f, 1e-6);
    Step(kFrame);
    EXPECT_EQ(Routines(), 0u);
}

TEST_F(ReadyLoadingTest, HideStopsTheBarAndKeepsItsState) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    RunFrames(3, kFrame);
    launcher().HideUILoading();
    EXPECT_FALSE(scene.loading->activeSelf());
    EXPECT_FALSE(scene.progress->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::isStartProgress(launcher()));
    EXPECT_EQ(Routines(), 0u);
    // One step in the call and three in the frames after it make 0.04; hiding does not reset the
    // value.
    EXPECT_NEAR(Value(), 0.04f, 1e-6);
}

TEST_F(ReadyLoadingTest, ForceHideLeavesTheScreenUp) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    launcher().ForceHideLoading();
    EXPECT_TRUE(scene.loading->activeSelf());
    EXPECT_FALSE(scene.progress->activeSelf());
    EXPECT_EQ(Routines(), 0u);
}

TEST_F(ReadyLoadingTest, SpeedZeroHoldsTheValueWhileTheRoutineKeepsStepping) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    // With no speed each step adds nothing, so the target is never reached and the routine cannot
    // end by itself. That is why the test hides the screen at its end.
    launcher().SetReadyProgressSpeed(0);
    const float held = Value();
    RunFrames(10, kFrame);
    EXPECT_FLOAT_EQ(Value(), held);
    EXPECT_EQ(Routines(), 1u);
    launcher().HideUILoading();
}

TEST_F(ReadyLoadingTest, BoxedValuesAreReadFromTheirText) {
    StartWithAccount(true);
    // Numbers and strings take the same way in, through their text. A text that is no number
    // raises nothing and leaves the label at "%", the text for 0.
    launcher().SetReadyProgressValue("0.5");
    EXPECT_EQ(scene.progressLabel->text(), "50%");
    launcher().SetReadyProgressValue(0);
    EXPECT_EQ(scene.progressLabel->text(), "%");
    launcher().SetReadyProgressValue("not a number");
    EXPECT_EQ(scene.progressLabel->text(), "%");
    launcher().SetReadyProgressMax(0.8);
    launcher().SetReadyProgressSpeed("0.4");
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingPrecentMax(launcher()), 0.8f);
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingSpeed(launcher()), 0.4f);
}

TEST_F(ReadyLoadingTest, ToLoginRunsOnFromTheCurrentValueAndKeepsItsSpeed) {
    StartWithAccount(true);
    launcher().ShowUILoading(1);
    FramesUntilRest();
    launcher().ShowProgressToLogin();
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingPrecentMax(launcher()), 0.75f);
    FramesUntilRest();
    EXPECT_GE(Value(), 0.74f);
    // The login bar's speed of 0.3 gives slow steps of 0.3 * 0.05 / 10 = 0.0015, so the value
    // rests between 0.74 and about 0.7415.
    EXPECT_LT(Value(), 0.7416f);
    // A later step 1 starts from 0 towards 0.5 again, with the speed the login bar set.
    launcher().ShowUILoading(1);
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingPrecentMax(launcher()), 0.5f);
    EXPECT_FLOAT_EQ(ReadyTestPeer::loadingSpeed(launcher()), 0.3f);
    EXPECT_NEAR(Value(), 0.015f, 1e-6);
    launcher().HideUILoading();
}

TEST_F(ReadyLoadingTest, TwoDelayedHidesGiveOneHideAfterTheSecond) {
    StartWithAccount(true);
    constexpr double kQuarter = 0.125;
    launcher().ShowUILoading(1);
    // The argument is the progress value, as the label shows, and not the delay. The calls come at
    // 0 s and 0.125 s; the screen is still up at 0.25 s and gone at 0.375 s, so the second call
    // replaced the first one's wait. Steps of 0.125 are exact in binary, which keeps these moments
    // free of rounding.
    launcher().DelayHideLoading(0.3f);
    EXPECT_EQ(scene.progressLabel->text(), "30%");
    Step(kQuarter);
    launcher().DelayHideLoading("0.4");
    Step(kQuarter);  // the first would have hidden here
    EXPECT_TRUE(scene.loading->activeSelf());
    Step(kQuarter);
    EXPECT_FALSE(scene.loading->activeSelf());
    EXPECT_FALSE(scene.progress->activeSelf());
    EXPECT_EQ(Routines(), 0u);
}

TEST_F(ReadyLoadingTest, WithoutAProgressDisplayNothingRunsAndSettingTheValueIsReportedOnce) {
    // The layout must be changed before the launcher starts, because the scene is built from it
    // then.
    layout.loading = false;
    StartLauncher();
    launcher().ShowUILoading(1);
    EXPECT_EQ(Routines(), 0u);
    launcher().HideUILoading();
    launcher().SetReadyProgressValue(0.5f);
    launcher().DelayHideLoading(0.5f);
    EXPECT_EQ(Errors(), std::vector<std::string>{"ready: the scene has no goLoadingprogress label"});
    // Longer than the wait of a delayed hide, so one that is still pending would come due within
    // the test.
    RunFor(0.5);
}

}  // namespace
