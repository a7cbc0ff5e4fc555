/*
 * Steps the engine clock in quarter seconds and checks when a CBaseTimer expires, how much of its
 * interval has passed and which clock it follows. Startup records a base time and an interval, and
 * the timer is due once the clock reaches their sum. ToNextTime then begins a new period at the
 * current reading, while TimeOver clears the timer. A base that would not be positive is stored as
 * 1, which moves expiry for timers started or forced early in the app's life.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Time.h"
#include "ThirdParty/Util/CBaseTimer.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

class CBaseTimerTest : public TestSupport::ServicesHarness {
protected:
    // Steps frames of 0.25 s (exact in binary) until the unscaled clock reads `seconds`.
    void AdvanceTo(double seconds) {
        while (Engine::Time::unscaledTime() < seconds) Step(0.25);
        // Fails if the target is not a multiple of 0.25 or already lies behind the clock, so
        // targets must not decrease within a test unless the clock is reset. A failure leaves only
        // this helper; the test body goes on.
        ASSERT_EQ(Engine::Time::unscaledTime(), seconds);
    }
};

TEST_F(CBaseTimerTest, ANewTimerIsInactive) {
    CBaseTimer timer;
    AdvanceTo(3);
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.GetInterval(), 0.0f);
    EXPECT_EQ(timer.GetPass(), 0.0f);
    EXPECT_EQ(timer.GetRemain(), 0.0f);
    // With interval 0 the fractions are fixed at 1 and 0 instead of dividing by zero.
    EXPECT_EQ(timer.GetPassPrecent(), 1.0f);
    EXPECT_EQ(timer.GetRemainPrecent(), 0.0f);
    EXPECT_FALSE(timer.ToNextTime());
    EXPECT_FALSE(timer.TimeOver());
    // IsTimeOut does not look at activity: base 0 plus interval 0 has passed.
    EXPECT_TRUE(timer.IsTimeOut());
    // Forcing expiry does not activate a timer that was never started.
    timer.ToTimeOver();
    EXPECT_FALSE(timer.IsActive());
}

TEST_F(CBaseTimerTest, AStartStoresTheClockOrOneWhenTheClockIsNotPositive) {
    struct Case {
        double startClock;
        double lastQuietClock;
        double firstExpiryClock;
    };
    // Interval 1. At clock 0 the base is 1, so the first expiry is at 2; later starts use the
    // reading itself (0.5 gives 1.5).
    const Case cases[] = {{0, 1.75, 2}, {0.5, 1.25, 1.5}, {0.25, 1.0, 1.25}, {10, 10.75, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startClock);
        // The first case ends at clock 2, so without a reset the next AdvanceTo(0.5) would fail.
        Engine::Time::ResetForTests();
        AdvanceTo(c.startClock);
        CBaseTimer timer;
        timer.Startup(1.0f);
        EXPECT_TRUE(timer.IsActive());
        AdvanceTo(c.lastQuietClock);
        EXPECT_FALSE(timer.IsTimeOut());
        EXPECT_FALSE(timer.ToNextTime());
        // The limit is inclusive: a clock equal to base plus interval already counts as expired.
        AdvanceTo(c.firstExpiryClock);
        EXPECT_TRUE(timer.ToNextTime());
    }
}

TEST_F(CBaseTimerTest, PassAndRemainStayWithinTheInterval) {
    AdvanceTo(10);
    CBaseTimer timer;
    timer.Startup(2.0f);
    struct Case {
        double clock;
        float pass;
        float remain;
        float passFraction;
        float remainFraction;
    };
    // At clock 13 three seconds have gone by, yet the passed time stays capped at 2 and the rest
    // at 0. The getters do not restart the timer, so one Startup serves all rows.
    const Case cases[] = {
        {10, 0, 2, 0, 1}, {10.5, 0.5f, 1.5f, 0.25f, 0.75f}, {11, 1, 1, 0.5f, 0.5f}, {12, 2, 0, 1, 0},
        {13, 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        AdvanceTo(c.clock);
        EXPECT_EQ(timer.GetPass(), c.pass);
        EXPECT_EQ(timer.GetRemain(), c.remain);
        EXPECT_EQ(timer.GetPassPrecent(), c.passFraction);
        EXPECT_EQ(timer.GetRemainPrecent(), c.remainFraction);
    }
}

TEST_F(CBaseTimerTest, ALateCheckStartsTheNextPeriodFromItself) {
    AdvanceTo(10);
    CBaseTimer timer;
    timer.Startup(2.0f);
    AdvanceTo(12.25);
    // Due at 12 but noticed at 12.25, which becomes the new base. The next expiry is therefore
    // 14.25, not 14: lateness is carried forward and not caught up.
    EXPECT_TRUE(timer.ToNextTime());
    EXPECT_FALSE(timer.ToNextTime()) << "at most once per frame";
    AdvanceTo(14);
    EXPECT_FALSE(timer.ToNextTime());
    AdvanceTo(14.25);
    EXPECT_TRUE(timer.ToNextTime());
}

TEST_F(CBaseTimerTest, PeriodicTicksFrameByFrame) {
    AdvanceTo(1);
    CBaseTimer timer;
    timer.Startup(1.0f);
    std::vector<double> ticks;
    while (Engine::Time::unscaledTime() < 4.5) {
        Step(0.25);
        if (timer.ToNextTime()) ticks.push_back(Engine::Time::unscaledTime());
    }
    // The interval is a whole number of frames and is checked on each one, so no lateness builds
    // up.
    EXPECT_EQ(ticks, (std::vector<double>{2, 3, 4}));
    EXPECT_TRUE(timer.IsActive());
}

TEST_F(CBaseTimerTest, AZeroIntervalExpiresAtEveryCheck) {
    AdvanceTo(1);
    CBaseTimer timer;
    timer.Startup(0.0f);
    EXPECT_TRUE(timer.IsActive());
    EXPECT_TRUE(timer.ToNextTime());
    // Still true within the same frame, so a loop that runs while ToNextTime holds would not end
    // with a zero interval.
    EXPECT_TRUE(timer.ToNextTime());
    EXPECT_EQ(timer.GetPassPrecent(), 1.0f);
    EXPECT_EQ(timer.GetRemainPrecent(), 0.0f);
}

TEST_F(CBaseTimerTest, TimeOverFiresOnceAndClears) {
    AdvanceTo(1);
    CBaseTimer timer;
    timer.Startup(0.5f);
    // Asking too early changes nothing; the timer keeps running towards 1.5.
    EXPECT_FALSE(timer.TimeOver());
    AdvanceTo(1.5);
    EXPECT_TRUE(timer.TimeOver());
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.GetInterval(), 0.0f);
    AdvanceTo(3);
    EXPECT_FALSE(timer.TimeOver());
    EXPECT_FALSE(timer.ToNextTime());
}

TEST_F(CBaseTimerTest, ToTimeOverMakesTheNextCheckExpire) {
    AdvanceTo(10);
    CBaseTimer timer;
    timer.Startup(2.0f);
    AdvanceTo(10.5);
    // Moves the base back to 10.5 - 2 = 8.5, making the timer due at once. The check then sets the
    // base to 10.5, so the next expiry is 12.5 and the original one at 12 no longer applies.
    timer.ToTimeOver();
    EXPECT_EQ(timer.GetInterval(), 2.0f);
    EXPECT_TRUE(timer.ToNextTime());
    AdvanceTo(12);
    EXPECT_FALSE(timer.ToNextTime());
    AdvanceTo(12.5);
    EXPECT_TRUE(timer.ToNextTime());
}

TEST_F(CBaseTimerTest, ToTimeOverEarlyInTheAppsLifeStoresOne) {
    AdvanceTo(0.5);
    CBaseTimer timer;
    timer.Startup(2.0f);
    timer.ToTimeOver();  // 0.5 - 2 is not positive: the base becomes 1
    EXPECT_FALSE(timer.ToNextTime());
    // The clock, 0.5, is still behind the base of 1, and the passed time is held at 0 instead of
    // going negative. Expiry moves to 1 + 2 = 3, later than the 2.5 the plain start would have
    // given.
    EXPECT_EQ(timer.GetPass(), 0.0f);
    AdvanceTo(2.75);
    EXPECT_FALSE(timer.ToNextTime());
    AdvanceTo(3);
    EXPECT_TRUE(timer.ToNextTime());
}

TEST_F(CBaseTimerTest, OnlyTheUnscaledClockRunsAtTimeScaleZero) {
    AdvanceTo(1);
    CBaseTimer unscaled;
    unscaled.Startup(1.0f, true);
    CBaseTimer scaled;
    scaled.Startup(1.0f, false);
    Engine::Time::SetTimeScale(0);
    AdvanceTo(3);
    EXPECT_EQ(unscaled.GetPass(), 1.0f);
    EXPECT_EQ(scaled.GetPass(), 0.0f);
    EXPECT_EQ(scaled.GetRemain(), 1.0f);
    EXPECT_TRUE(unscaled.ToNextTime());
    EXPECT_FALSE(scaled.ToNextTime());

    // At half speed the scaled timer needs two seconds of real time.
    Engine::Time::SetTimeScale(0.5);
    // Here the scaled clock has gained 1.75 * 0.5 = 0.875 s; at 5 it reaches the full second.
    AdvanceTo(4.75);
    EXPECT_FALSE(scaled.ToNextTime());
    AdvanceTo(5);
    EXPECT_TRUE(scaled.ToNextTime());
}

TEST_F(CBaseTimerTest, OnlyTheTwoArgumentStartChangesTheClock) {
    AdvanceTo(1);
    CBaseTimer timer;
    timer.Startup(1.0f, false);
    // Restarts the period but keeps the clock chosen by the previous call, so a reused timer needs
    // the two-argument form to switch.
    timer.Startup(1.0f);
    Engine::Time::SetTimeScale(0);
    AdvanceTo(3);
    EXPECT_FALSE(timer.ToNextTime()) << "still on scaled time";
}

}  // namespace
}  // namespace ThirdParty
