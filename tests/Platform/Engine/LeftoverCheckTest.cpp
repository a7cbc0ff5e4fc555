/*
 * Tests the check that names engine work a test leaves behind. A LeftoverCheck looks at queued
 * messages, running routines and a pending scene load, and returns a line of text for what it
 * finds unless that kind was allowed on the same object. Report turns such lines into a non-fatal
 * test failure. The fixture's teardown runs the check as well, so a test here must finish its
 * leftovers or allow them before it ends.
 */
#include "tests/support/LeftoverCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/support/EngineTestBase.h"

namespace {

using TestSupport::Leftover;
using TestSupport::LeftoverCheck;

// Its routine never ends by itself, so it stays counted as running until it is stopped.
class Spinner : public Engine::MonoBehaviour {
public:
    Engine::Routine Spin() {
        for (;;) co_await Engine::NextFrame();
    }
};

// Each case leaves its work and ends it itself, so the fixture's own check stays quiet.
class LeftoverCheckTest : public TestSupport::EngineTestBase {};

TEST_F(LeftoverCheckTest, EachKindOfWorkLeftIsNamedUnlessAllowed) {
    struct Case {
        const char* name;
        Leftover kind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"messages",
         Leftover::Messages,
         {"2 undelivered messages (CI.InitSDKSuccess, ThirdPartyWrapper.InitSDKResult)"}},
        {"routine", Leftover::Routines, {"1 running routine"}},
        {"scene load", Leftover::SceneLoad, {"a pending load of scene 'Main'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spinner* spinner = nullptr;
        switch (c.kind) {
            case Leftover::Messages:
                Engine::SendMessage("CI", "InitSDKSuccess", "");
                Engine::SendMessage("ThirdPartyWrapper", "InitSDKResult", "0");
                break;
            case Leftover::Routines: {
                spinner = Engine::GameObject::Create("Spinner")->AddComponent<Spinner>();
                spinner->StartCoroutine(spinner->Spin());
                break;
            }
            case Leftover::SceneLoad:
                Engine::SceneManager::LoadScene("Main");
                break;
            // No row has this kind; the next test passes handle counts in directly.
            case Leftover::JavaHandles:
                break;
        }
        // A new check allows nothing, and comparing the whole list also shows that no other kind
        // is reported.
        EXPECT_EQ(LeftoverCheck().EngineLeftovers(), c.expected);
        LeftoverCheck allowing;
        allowing.Allow(c.kind);
        EXPECT_TRUE(allowing.EngineLeftovers().empty());

        // Finish the work: deliver (and drop) the messages, stop the routine, forget the load.
        if (spinner != nullptr) spinner->StopAllCoroutines();
        Engine::MessageQueue::Instance().TakeAll();
        // No frame runs here to carry out the load, so the reset is what drops the request.
        if (c.kind == Leftover::SceneLoad) TestSupport::ResetProcessState();
        EXPECT_TRUE(LeftoverCheck().EngineLeftovers().empty());
    }
}

TEST_F(LeftoverCheckTest, UnreleasedJavaHandlesAreCountedUnlessAllowed) {
    LeftoverCheck check;
    EXPECT_TRUE(check.JavaHandleLeftovers(0).empty());
    EXPECT_EQ(check.JavaHandleLeftovers(1), std::vector<std::string>{"1 unreleased Java handle"});
    EXPECT_EQ(check.JavaHandleLeftovers(3), std::vector<std::string>{"3 unreleased Java handles"});
    check.Allow(Leftover::JavaHandles);
    EXPECT_TRUE(check.JavaHandleLeftovers(3).empty());
}

// EXPECT_NONFATAL_FAILURE catches the failure that Report raises and looks for the given text in
// it, so this test passes only when Report fails.
TEST_F(LeftoverCheckTest, AQueuedMessageLeftBehindFailsTheTest) {
    Engine::SendMessage("Launcher", "OnReply", "late");
    // What TearDown runs before its reset.
    EXPECT_NONFATAL_FAILURE(LeftoverCheck::Report(LeftoverCheck().EngineLeftovers()),
                            "The test left work behind: 1 undelivered message (Launcher.OnReply)");
    // Leaving the message is this test's point; the fixture's own check must not fail it again.
    AllowLeftovers(Leftover::Messages);
}

}  // namespace
