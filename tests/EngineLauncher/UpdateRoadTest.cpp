// The update's explicit step as readers see it. (The launcher's moves through the steps are
// checked on the whole flow in ReadyUpdateRoadTest.)

#include "EngineLauncher/UpdateRoad.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Step = UpdateRoad::Step;

TEST(UpdateRoadTest, TheDownloadShareShowsOnlyWhileTheDownloadRuns) {
    struct Case {
        Step step;
        int64_t received;
        int64_t total;
        std::optional<double> share;
    };
    const Case cases[] = {
        {Step::Downloading, 0, 100, 0.0},
        {Step::Downloading, 512, 1024, 50.0},
        {Step::Downloading, 1024, 1024, 100.0},
        // A total the client does not know yet, and a report beyond it, stay within the bar.
        {Step::Downloading, 512, 0, 0.0},
        {Step::Downloading, 2048, 1024, 100.0},
        {Step::Asking, 512, 1024, std::nullopt},
        {Step::Unpacking, 1024, 1024, std::nullopt},
        {Step::Failed, 512, 1024, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        UpdateRoad::State state;
        state.step = c.step;
        state.received = c.received;
        state.total = c.total;
        EXPECT_EQ(UpdateRoad::DownloadShare(state), c.share);
    }
}

TEST(UpdateRoadTest, ANewCheckForgetsTheLastJobAndItsFailure) {
    UpdateRoad road;
    road.Ask({1005, "res_1005.zip", 3000, "https://h/Res/1005/res_1005.zip", "/data/Update/res_1005.zip"});
    road.Download();
    road.Progress(1500, 3000);
    road.FragmentWritten();
    road.Fail(-26);
    EXPECT_EQ(road.state().step, Step::Failed);
    EXPECT_EQ(road.state().failureCode, -26);
    ASSERT_TRUE(road.state().job);
    EXPECT_EQ(road.state().job->packageName, "res_1005.zip");

    road.Check();
    EXPECT_EQ(road.state().step, Step::Checking);
    EXPECT_FALSE(road.state().job);
    EXPECT_EQ(road.state().failureCode, 0);
    EXPECT_EQ(road.state().fragments, 0);
    EXPECT_EQ(road.state().received, 0);
}

}  // namespace
