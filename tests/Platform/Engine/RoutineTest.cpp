/*
 * Drives coroutines one frame at a time and checks in which frame each resumes, what ends it and
 * where its exceptions go. Runner's routines leave their traces in events, resumedFrame and
 * resumedAt. A test starts one with StartCoroutine, moves the clock with Step or RunFrames, then
 * reads those traces. StartCoroutine itself runs the routine up to its first suspension, so some
 * effects show before any frame has passed. The scheduler is a shared instance, and its
 * RunningCount tells whether routines are still alive.
 */
#include "Platform/Engine/Routine.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/Time.h"
#include "tests/support/EngineTestBase.h"

namespace {

class Runner : public Engine::MonoBehaviour {
public:
    std::vector<std::string> events;
    // Stays -1 until a wait has resumed; the first Step is frame 1, so no frame a test reaches can
    // be mistaken for it.
    int64_t resumedFrame = -1;
    double resumedAt = -1;
    bool flag = false;

    Engine::Routine WaitScaled(double seconds) {
        co_await Engine::WaitForSeconds(seconds);
        resumedFrame = Engine::Time::frameCount();
        resumedAt = Engine::Time::time();
    }
    Engine::Routine WaitUnscaled(double seconds) {
        co_await Engine::WaitForSecondsRealtime(seconds);
        resumedFrame = Engine::Time::frameCount();
    }
    Engine::Routine WaitFlag() {
        // The lambda captures this, not the flag's value, so a change made between two frames is
        // seen at the next check.
        co_await Engine::WaitUntil([this] { return flag; });
        events.push_back("flag");
    }
    Engine::Routine Child(int value) {
        events.push_back("child-begin " + std::to_string(value));
        co_await Engine::NextFrame();
        events.push_back("child-end " + std::to_string(value));
    }
    Engine::Routine FailingChild() {
        // Suspending first puts the throw in a later frame, when StartCoroutine has long returned
        // and the parent is waiting.
        co_await Engine::NextFrame();
        throw std::runtime_error("child failed");
    }
    Engine::Routine Parent() {
        events.push_back("parent-begin");
        co_await Child(1);
        co_await Child(2);
        events.push_back("parent-end");
    }
    Engine::Routine ParentCatching() {
        try {
            co_await FailingChild();
        } catch (const std::exception& e) {
            events.push_back(std::string("caught ") + e.what());
        }
    }
    Engine::Routine Forever() {
        // Has no exit of its own, so a count that falls to zero proves that something outside
        // ended it.
        for (;;) {
            events.push_back("tick");
            co_await Engine::NextFrame();
        }
    }
    Engine::Routine DisableSelf() {
        co_await Engine::NextFrame();
        gameObject()->SetActive(false);
        events.push_back("after-disable");  // Runs on to the next suspension, then the routine ends.
        co_await Engine::NextFrame();
        events.push_back("never");
    }
};

class RoutineTest : public TestSupport::EngineTestBase {
protected:
    // Runs while the fixture is constructed, after its base, so each test gets its own runner on
    // an active object.
    Runner* runner = Engine::GameObject::Create("Runner")->AddComponent<Runner>();
    Engine::RoutineScheduler& scheduler = Engine::RoutineScheduler::Instance();
};

TEST_F(RoutineTest, ScaledWaitResumesAtTheFirstFrameWhoseTimeHasReachedIt) {
    runner->StartCoroutine(runner->WaitScaled(1.0));
    // Three frames reach 0.9 s, short of 1.0. The fourth reaches 1.2 s, and the routine sees that
    // frame's time, not the moment the wait fell due.
    RunFrames(3, 0.3);  // 0.9 s
    EXPECT_EQ(runner->resumedFrame, -1);
    Step(0.3);  // 1.2 s
    EXPECT_EQ(runner->resumedFrame, 4);
    EXPECT_DOUBLE_EQ(runner->resumedAt, 1.2);
}

TEST_F(RoutineTest, ScaledWaitNeverResumesWhileTheTimeScaleIsZeroButUnscaledWaitDoes) {
    Engine::Time::SetTimeScale(0);
    runner->StartCoroutine(runner->WaitScaled(1.0));
    // A second Runner is needed because both waits write resumedFrame.
    auto* other = Engine::GameObject::Create("Other")->AddComponent<Runner>();
    other->StartCoroutine(other->WaitUnscaled(1.0));
    RunFrames(100, 0.25);
    EXPECT_EQ(runner->resumedFrame, -1);
    // Unscaled time reaches 4 * 0.25 = 1.0 s in frame 4, although scaled time stands still.
    EXPECT_EQ(other->resumedFrame, 4);
    Engine::Time::SetTimeScale(1);
    // The scaled wait has used up nothing in the 100 frozen frames. It needs four more of 0.25 s,
    // so 0.75 s is too little and frame 104 resumes it.
    RunFrames(3, 0.25);
    EXPECT_EQ(runner->resumedFrame, -1);
    Step(0.25);
    EXPECT_EQ(runner->resumedFrame, 104);
}

TEST_F(RoutineTest, ZeroSecondWaitIsNotDueInTheFrameItBegan) {
    runner->StartCoroutine(runner->WaitScaled(0.0));
    EXPECT_EQ(runner->resumedFrame, -1);
    Step(0.1);
    EXPECT_EQ(runner->resumedFrame, 1);
}

TEST_F(RoutineTest, AwaitedRoutinesRunToTheirEndInsideTheParent) {
    runner->StartCoroutine(runner->Parent());
    // StartCoroutine has already gone through Parent into Child(1), as far as its NextFrame.
    EXPECT_EQ(runner->events, (std::vector<std::string>{"parent-begin", "child-begin 1"}));
    // The first Step ends child 1 and begins child 2 in the same frame; the second ends child 2
    // and the parent. Handing control back to the parent costs no extra frame.
    Step();
    Step();
    EXPECT_EQ(runner->events, (std::vector<std::string>{"parent-begin", "child-begin 1", "child-end 1",
                                                        "child-begin 2", "child-end 2", "parent-end"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, AnAwaitedRoutinesExceptionReachesTheParent) {
    runner->StartCoroutine(runner->ParentCatching());
    Step();
    EXPECT_EQ(runner->events, (std::vector<std::string>{"caught child failed"}));
    // An exception that the parent catches is not logged as an unhandled one.
    EXPECT_FALSE(log.Contains(Engine::LogType::Exception, "child failed"));
}

TEST_F(RoutineTest, PredicateWaitResumesOnTheFirstLaterFrameItHolds) {
    runner->StartCoroutine(runner->WaitFlag());
    RunFrames(3);
    EXPECT_TRUE(runner->events.empty());
    runner->flag = true;
    Step();
    EXPECT_EQ(runner->events, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, RoutinesEndWhenTheOwnerIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*stop)(Runner*);
    };
    const Case cases[] = {
        {"component disabled", [](Runner* r) { r->SetEnabled(false); }},
        {"object deactivated", [](Runner* r) { r->gameObject()->SetActive(false); }},
        {"parent deactivated",
         [](Runner* r) { r->transform()->parent()->gameObject()->SetActive(false); }},
        {"component destroyed", [](Runner* r) { Engine::Object::Destroy(r); }},
        {"object destroyed", [](Runner* r) { Engine::Object::Destroy(r->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = Engine::GameObject::Create("Parent");
        auto* owner = Engine::GameObject::Create("Owner", parent)->AddComponent<Runner>();
        owner->StartCoroutine(owner->Forever());
        Step();
        EXPECT_EQ(scheduler.RunningCount(owner), 1u);
        c.stop(owner);
        // The count has to drop inside the stopping call itself, before another frame runs.
        EXPECT_EQ(scheduler.RunningCount(owner), 0u);
        RunFrames(2);
        // Removes what the case left behind, and the Step lets the frees happen before the next
        // case builds its own pair.
        Engine::Object::Destroy(parent);
        Step();
    }
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnerEndsAtItsNextSuspension) {
    runner->StartCoroutine(runner->DisableSelf());
    // Frame 1 deactivates the object and still records the event. Frames 2 and 3 would give a
    // surviving routine the chance to record "never".
    RunFrames(3);
    EXPECT_EQ(runner->events, (std::vector<std::string>{"after-disable"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, StopCoroutineEndsOneRoutineAndStartOnAnInactiveOwnerIsRefused) {
    Engine::Coroutine first = runner->StartCoroutine(runner->Forever());
    // Its flag stays false, so this routine is the one left over when only the first is stopped by
    // its handle.
    runner->StartCoroutine(runner->WaitFlag());
    runner->StopCoroutine(first);
    EXPECT_EQ(scheduler.RunningCount(runner), 1u);
    runner->StopAllCoroutines();
    EXPECT_EQ(scheduler.RunningCount(runner), 0u);

    runner->gameObject()->SetActive(false);
    // The refusal is an empty handle and a logged warning, not an exception.
    EXPECT_FALSE(runner->StartCoroutine(runner->Forever()));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "inactive"));
}

}  // namespace
