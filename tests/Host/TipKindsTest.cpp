// What a tip is for, told from its text, and what --auto and the exit status make of it.

#include <gtest/gtest.h>

#include "Host/LauncherView.h"
#include "Host/RunEnding.h"
#include "Host/TipAnswerer.h"
#include "Host/TipKinds.h"

namespace {

using Host::LauncherView;
using Host::RunEnding;
using Host::TipAnswerer;
using Host::TipKinds;

TipKinds DemoKinds() {
    TipKinds::Texts texts;
    texts.loadConfFail = "无法连接配置服务器（错误码 {0}），是否重试？";
    texts.loadResFail = "资源加载失败";
    texts.updateResFail = "更新下载失败，是否重试？";
    texts.updateResCompressFail = "解压失败（{0}），是否重试？";
    texts.fixClient = "修复将删除已下载的文件并关闭应用，是否修复？";
    texts.quitGame = "是否退出游戏？";
    texts.bigVersionUpdate = "发现新版本，请更新应用。";
    return TipKinds(texts);
}

LauncherView Tip(std::string text, bool updateFailed = false, bool repairButtons = false) {
    LauncherView view;
    view.tipShown = true;
    view.tipText = std::move(text);
    view.updateFailed = updateFailed;
    view.repairButtons = repairButtons;
    return view;
}

TEST(TipKindsTest, EachTipIsToldByTheLaunchersOwnText) {
    const TipKinds kinds = DemoKinds();
    const struct {
        const char* what;
        LauncherView view;
        TipKinds::Kind kind;
    } rows[] = {
        {"no tip", LauncherView{}, TipKinds::None},
        {"the configuration, any code", Tip("无法连接配置服务器（错误码 0），是否重试？"), TipKinds::Failure},
        {"the configuration, code 12", Tip("无法连接配置服务器（错误码 12），是否重试？"), TipKinds::Failure},
        {"the update's failure", Tip("更新下载失败，是否重试？", true), TipKinds::Failure},
        {"a failed game load: the same text, the road not failed", Tip("更新下载失败，是否重试？"),
         TipKinds::OffersRepair},
        {"the enter-game and repair buttons", Tip("", true, true), TipKinds::OffersRepair},
        {"the unpack's failure", Tip("解压失败（-10），是否重试？"), TipKinds::Failure},
        {"the store document's failure", Tip("资源加载失败"), TipKinds::Failure},
        {"the repair's question", Tip("修复将删除已下载的文件并关闭应用，是否修复？"), TipKinds::RepairQuestion},
        {"the quit question", Tip("是否退出游戏？"), TipKinds::QuitQuestion},
        {"the update tip", Tip("发现新版本，请更新应用。"), TipKinds::StoreUpdate},
        {"the size prompt", Tip("发现 3.07 MB 的更新，是否立即下载？"), TipKinds::Ask},
        {"a text that only starts like a failure", Tip("无法连接配置服务器（错误码 0）"), TipKinds::Ask},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TipKinds::Name(kinds.KindOf(row.view)), std::string(TipKinds::Name(row.kind)));
    }
}

TEST(TipKindsTest, AFormatItemStandsForAnyText) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } rows[] = {
        {"code {0} now", "code 12 now", true},   {"code {0} now", "code  now", true},
        {"code {0:F2} MB", "code 1.50 MB", true}, {"code {0} now", "code 12 later", false},
        {"{0} of {1}", "3 of 4", true},           {"{0} of {1}", "3 or 4", false},
        {"braces {{0}}", "braces {0}", true},     {"plain", "plain", true},
        {"plain", "plainer", false},              {"", "", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TipKinds::Matches(row.pattern, row.text), row.matches) << row.pattern << " / " << row.text;
    }
}

TEST(TipKindsTest, AutoPressesOnlyTipsThatAskOrRetry) {
    EXPECT_TRUE(TipAnswerer::Presses(TipKinds::Ask));
    EXPECT_TRUE(TipAnswerer::Presses(TipKinds::StoreUpdate));
    EXPECT_TRUE(TipAnswerer::Presses(TipKinds::Failure));
    EXPECT_FALSE(TipAnswerer::Presses(TipKinds::OffersRepair));
    EXPECT_FALSE(TipAnswerer::Presses(TipKinds::RepairQuestion));
    EXPECT_FALSE(TipAnswerer::Presses(TipKinds::QuitQuestion));
}

TEST(TipKindsTest, AQuitIsToldApartByWhatTheLauncherShowedWhenItCame) {
    using K = TipKinds::Kind;
    const struct {
        const char* what;
        std::vector<K> shown;
        bool storeOpened;
        int status;
    } rows[] = {
        {"a quit at the size prompt", {K::None, K::Ask}, false, RunEnding::kPlayerQuit},
        {"the quit question", {K::None, K::QuitQuestion}, false, RunEnding::kPlayerQuit},
        {"the repair, its question still up", {K::OffersRepair, K::RepairQuestion}, false, RunEnding::kRepaired},
        {"the repair asked, then declined, then a quit", {K::RepairQuestion, K::None, K::Ask}, false,
         RunEnding::kPlayerQuit},
        {"the store's message after the update tip", {K::StoreUpdate, K::Ask}, false, RunEnding::kSentToStore},
        {"the quit question over the update tip", {K::StoreUpdate, K::QuitQuestion}, false,
         RunEnding::kPlayerQuit},
        {"a store jump, then a quit", {K::StoreUpdate, K::StoreUpdate}, true, RunEnding::kSentToStore},
        {"the update tip hidden, then a tip", {K::StoreUpdate, K::None, K::Ask}, false, RunEnding::kPlayerQuit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RunEnding ending;
        for (K kind : row.shown) ending.Observe(kind);
        if (row.storeOpened) ending.StoreOpened();
        EXPECT_EQ(ending.QuitStatus(), row.status);
    }
}

}  // namespace
