/*
 * Checks the static SDK calls against the fixture's record of calls made on the Java wrapper, so a
 * test can show both what was sent and that nothing was.
 */
#include <gtest/gtest.h>

#include "Velkin/Runtime/Core/FileNotFoundException.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using Velkin::VelkinSDK;

class VelkinSDKTest : public VelkinTest::VelkinTestBase {};

TEST_F(VelkinSDKTest, GetVersionIsTheConstantAndCallsNoJava) {
    EXPECT_EQ(VelkinSDK::GetVersion(), "2.20.0");
    EXPECT_TRUE(sdkWrapper->Calls().empty());
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

TEST_F(VelkinSDKTest, DeepLinkCallbacksAreDropped) {
    bool called = false;
    VelkinSDK::OnDeepLinkActivated([&called](const std::optional<std::string>&) { called = true; });
    // The frames give a callback that was queued, not called at once, its chance to run.
    RunFrames(2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(sdkWrapper->Calls().empty());
}

TEST_F(VelkinSDKTest, GetGameIdReadsTheSettingsWithoutJava) {
    // The failed read must not stick: the next call has to find the file written in between.
    EXPECT_THROW(VelkinSDK::GetGameId(), Velkin::Core::FileNotFoundException);
    WriteValidSettings();
    EXPECT_EQ(VelkinSDK::GetGameId(), "game-1");
    EXPECT_TRUE(sdkWrapper->Calls().empty());
}

TEST_F(VelkinSDKTest, UpdateGameSendsOneEmptyRecord) {
    VelkinSDK::UpdateGame({});
    auto calls = sdkWrapper->CallsTo("UpdateGame");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].TextArg(0), "{}");
}

}  // namespace
