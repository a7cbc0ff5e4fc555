/*
 * Drives the splash in frames of 0.25 seconds and checks what is showing, then how it behaves when
 * started again or when parts fail. LoadBoot gives the state of frame 0, and every Step moves the
 * scene on by one frame. Process-wide state separates a first start, which plays the splash and
 * calls Java, from a re-entry, which goes directly to the launcher. Tests that need several first
 * starts therefore reset that state between them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "EngineLauncher/CI.h"
#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/Time.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

using Engine::LogType;

class CISplashTest : public TestSupport::SplashHarness {
protected:
    struct Frame {
        int frame;
        bool logo1;
        bool logo2;
        float alpha;
        bool splash;
        bool launcher;
    };

    void ExpectFrame(const Frame& f) {
        SCOPED_TRACE(::testing::Message() << "frame " << f.frame);
        // A failed ASSERT leaves this helper but not the calling test, so the caller's loop goes
        // on to its next frame.
        ASSERT_TRUE(scene.logo1 && scene.logo2 && scene.splash && scene.launcher);
        EXPECT_EQ(scene.logo1->gameObject()->activeSelf(), f.logo1);
        EXPECT_EQ(scene.logo2->gameObject()->activeSelf(), f.logo2);
        // Exact comparison works because the expected values are multiples of 0.25, which floats
        // hold without rounding. The alpha is not limited to 1: logo 2 starts at 1.25.
        EXPECT_EQ(scene.logo2->color().a, f.alpha);
        EXPECT_EQ(scene.logo2->color().r, 1.0f);
        EXPECT_EQ(scene.splash->activeSelf(), f.splash);
        EXPECT_EQ(scene.launcher->activeSelf(), f.launcher);
    }

    // The utility interface's instance calls, in order, without the getInstance lookups.
    std::vector<std::string> UtilityCalls() const {
        std::vector<std::string> names;
        for (const auto& call : utilInterface->Class().Calls()) {
            if (call.method != "getInstance") names.push_back(call.method);
        }
        return names;
    }
};

TEST_F(CISplashTest, TheSplashRunsFrameByFrame) {
    LoadBoot();
    // Logo 1 for one second of game time, then logo 2 with the time left as its alpha.
    const Frame frames[] = {
        {0, true, false, 1.0f, true, false},  {1, true, false, 1.0f, true, false},
        {2, true, false, 1.0f, true, false},  {3, true, false, 1.0f, true, false},
        {4, false, true, 1.25f, true, false}, {5, false, true, 1.0f, true, false},
        {6, false, true, 0.75f, true, false}, {7, false, true, 0.5f, true, false},
        {8, false, true, 0.25f, true, false}, {9, false, true, 0.0f, true, false},
        {10, false, true, 0.0f, false, true}, {11, false, true, 0.0f, false, true},
    };
    // Frame 0 is checked without a step. Logo 1 lasts four steps, 4 x 0.25 = 1 second. Logo 2
    // starts at 1.25 and loses 0.25 a frame, reaching 0 at frame 9; the switch to the launcher
    // follows one frame later.
    for (const Frame& f : frames) {
        if (f.frame > 0) Step(0.25);
        ExpectFrame(f);
    }
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(scene.component.get()), 0u);
    EXPECT_EQ(log.Count(LogType::Error), 0);
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

TEST_F(CISplashTest, TheSplashFollowsScaledGameTime) {
    // Each 0.25-second step now counts as 0.5 seconds of game time: logo 1 ends at frame 2, the
    // alpha goes 1.0, 0.5, 0.0, and the launcher shows at frame 5 instead of 10.
    Engine::Time::SetTimeScale(2);
    LoadBoot();
    const Frame frames[] = {
        {1, true, false, 1.0f, true, false}, {2, false, true, 1.0f, true, false},
        {3, false, true, 0.5f, true, false}, {4, false, true, 0.0f, true, false},
        {5, false, true, 0.0f, false, true},
    };
    for (const Frame& f : frames) {
        Step(0.25);
        ExpectFrame(f);
    }
}

TEST_F(CISplashTest, TheFirstWakeStartsThePlatformOnce) {
    LoadBoot();
    EXPECT_EQ(UtilityCalls(), (std::vector<std::string>{"InitUtils", "InitSDK"}));
    const auto initSdk = utilInterface->CallsTo("InitSDK");
    EXPECT_EQ(initSdk[0].args,
              (std::vector<Java::JavaValue>{Java::ToJavaValue(""), Java::ToJavaValue(false)}));
    const auto wrappers = ObjectsNamed("ThirdPartyWrapper");
    ASSERT_EQ(wrappers.size(), 1u);
    // Persistence lets the wrapper outlive a scene change; the re-entry test below expects to find
    // that same single object.
    EXPECT_TRUE(wrappers[0]->persistent());
    EXPECT_EQ(java->LiveHandleCount(), 0u);
    FinishSplash();
}

TEST_F(CISplashTest, ReEntrySkipsTheSplashAndTheJavaStart) {
    LoadBoot();
    RunFrames(10, 0.25);
    ASSERT_TRUE(scene.launcher->activeSelf());

    LoadBoot();
    // The new launcher root is on before any frame runs.
    EXPECT_TRUE(scene.launcher->activeSelf());
    EXPECT_FALSE(scene.splash->activeSelf());
    EXPECT_EQ(utilInterface->CallCount("InitSDK"), 1u);
    EXPECT_EQ(utilInterface->CallCount("InitUtils"), 1u);
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(scene.component.get()), 0u);
    RunFrames(12, 0.25);
    EXPECT_TRUE(scene.launcher->activeSelf());
    // A second fade would have ended with alpha 0, and 12 frames are enough for it to finish.
    EXPECT_EQ(scene.logo2->color(), Engine::Color::white()) << "no second splash";
}

TEST_F(CISplashTest, ReEntryDuringTheSplashAlsoGoesStraightToTheLauncher) {
    LoadBoot();
    // Frame 5 lies inside the fade of logo 2, with the launcher still off. What makes the next
    // boot a re-entry is that the start was made, not that the splash ended.
    RunFrames(5, 0.25);
    LoadBoot();
    EXPECT_TRUE(scene.launcher->activeSelf());
    EXPECT_EQ(utilInterface->CallCount("InitSDK"), 1u);
}

TEST_F(CISplashTest, AnotherInitSDKRequestAfterStartUpCallsNothing) {
    LoadBoot();
    scene.component->InitSDK();
    EXPECT_EQ(utilInterface->CallCount("InitSDK"), 1u);
    EXPECT_EQ(utilInterface->CallCount("InitUtils"), 1u);
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
    FinishSplash();
}

TEST_F(CISplashTest, AFailedJavaStartDoesNotHoldTheSplash) {
    struct Case {
        const char* name;
        bool removeJavaSide;
        int callJavaLines;
    };
    // With no Java side both InitUtils and InitSDK fail, giving two lines; in the other case just
    // InitSDK does. The case without Java stays last, since the loop does not rebuild
    // utilInterface and the other branch uses it.
    const Case cases[] = {{"InitSDK throws", false, 1}, {"no Java side", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the second case would be a re-entry, which makes no InitSDK call and
        // plays no splash.
        Engine::ProcessStateRegistry::ResetDownTo(Engine::ResetLayer::Sdk);
        if (c.removeJavaSide) {
            utilInterface.reset();
        } else {
            utilInterface->Method("InitSDK").Throws("java.lang.SecurityException: denied");
        }
        log.Clear();
        LoadBoot();
        RunFrames(10, 0.25);
        EXPECT_TRUE(scene.launcher->activeSelf());
        EXPECT_EQ(log.Count(LogType::Error, "CallJava "), c.callJavaLines);
        if (!c.removeJavaSide) {
            EXPECT_EQ(log.Count(LogType::Error, "CallJava java.lang.SecurityException: denied"), 1);
        }
        EXPECT_EQ(java->LiveHandleCount(), 0u);
    }
}

TEST_F(CISplashTest, AMissingFieldIsLoggedOnceAndItsStepSkipped) {
    for (const std::string field : {"ci", "spr", "spr2", "ready"}) {
        SCOPED_TRACE(field);
        // Makes each round a first start again, so the splash steps run and can meet the missing
        // field.
        Engine::ProcessStateRegistry::ResetDownTo(Engine::ResetLayer::Launcher);
        layout = Layout{};
        layout.ci = field != "ci";
        layout.spr = field != "spr";
        layout.spr2 = field != "spr2";
        layout.ready = field != "ready";
        log.Clear();
        LoadBoot();
        RunFrames(12, 0.25);
        // Together with the next check this rules out repeats on later frames and errors about the
        // other fields.
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_EQ(log.Count(LogType::Error, "CI: the scene did not set '" + field + "'"), 1);
        EXPECT_EQ(log.Count(LogType::Exception), 0);
        // The steps on the fields that are set still run to the end.
        if (field != "ci") {
            EXPECT_FALSE(scene.splash->activeSelf());
        }
        if (field != "ready") {
            EXPECT_TRUE(scene.launcher->activeSelf());
        }
    }
}

TEST_F(CISplashTest, ALogoDestroyedDuringTheFadeIsSkipped) {
    LoadBoot();
    RunFrames(5, 0.25);
    // Five steps in, the fade still has frames left. The destroyed logo is treated like a field
    // that was not set: one error line, and the remaining five steps still reach the launcher.
    Engine::Object::Destroy(scene.logo2->gameObject());
    RunFrames(5, 0.25);
    EXPECT_TRUE(scene.launcher->activeSelf());
    EXPECT_EQ(log.Count(LogType::Error, "CI: the scene did not set 'spr2'"), 1);
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

}  // namespace
