/*
 * Checks that a key press is held back until the next BeginFrame, reads as down for that one frame
 * however often it is asked for, and is gone at the BeginFrame after it.
 */
#include "Platform/Engine/Input.h"

#include <gtest/gtest.h>

#include "tests/support/ProcessState.h"

namespace {

using Engine::Input;
using Engine::KeyCode;

// Key state is static and shared by the whole process, so it is reset on both sides of a test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::ResetProcessState(); }
    void TearDown() override { TestSupport::ResetProcessState(); }
};

TEST_F(InputTest, PressIsDownForExactlyTheNextFrame) {
    Input::PressKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "a press waits for the next frame";

    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "reading does not consume the edge";
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputTest, PressDuringAFrameShowsInTheFollowingFrameOnly) {
    Input::BeginFrame();
    Input::PressKey(KeyCode::Escape);
    Input::PressKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));

    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "two presses between frames are one edge";
}

// Leaves Escape current and Space pending, so one reset has to clear both. The last BeginFrame
// would bring Space up if its press had survived.
TEST_F(InputTest, ResetDropsPendingAndCurrentPresses) {
    Input::PressKey(KeyCode::Escape);
    Input::BeginFrame();
    Input::PressKey(KeyCode::Space);
    Input::ResetForTests();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

}  // namespace
