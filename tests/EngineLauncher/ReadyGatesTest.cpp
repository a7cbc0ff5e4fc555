// The app version gates and the store road: which gate holds, the two update tips and their
// buttons, the publisher's update and download URL, and the store-update document with the
// choice it makes for the app variant.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/StoreUpdateDocument.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/EngineLauncher/ReadyGatesPeer.h"
#include "tests/EngineLauncher/ReadyGatesRoadHarness.h"

namespace {

using Gate = ready::AppVersionGate;
using Kind = Launcher::StoreUpdateAction::Kind;
using TestSupport::TestRoute;

// The forced gate is checked against the limit first, so an app below both minimums gets the
// forced gate: 1.0 against 2.0 and 3.0. An empty minimum gates nothing, and an app equal to a
// minimum passes it.
TEST(ReadyGatesRulesTest, TheForcedGateWinsAndAnEqualVersionPasses) {
    struct Case {
        const char* app;
        const char* limit;
        const char* optimize;
        Gate gate;
    };
    // Versions compare part by part as numbers: 1.2.3 is below 1.2.10 and 1.10 is above 1.9, both
    // of which a plain text comparison would turn round. A missing part does not make a version
    // lower, so 1.2 passes 1.2.0.
    const Case cases[] = {
        {"1.2.3", "", "", Gate::None},           {"1.2.3", "1.2.3", "", Gate::None},
        {"1.2.2", "1.2.3", "", Gate::Forced},    {"1.5", "1.0", "2.0", Gate::Optional},
        {"1.0", "2.0", "3.0", Gate::Forced},     {"3.0", "2.0", "3.0", Gate::None},
        {"1.2.3", "", "1.2.10", Gate::Optional}, {"1.10", "1.9", "1.9.9", Gate::None},
        {"1.2", "1.2.0", "", Gate::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.limit + " / " + c.optimize);
        EXPECT_EQ(ready::CheckAppVersionGate(c.app, c.limit, c.optimize), c.gate);
    }
}

// The entries go into the array as they come, so the caller puts the commas between them and can
// also pass in malformed or non-object entries.
std::string Doc(const std::string& entries) { return R"({"PlatformInfo_update":[)" + entries + "]}"; }
// The values are pasted in without JSON escaping. The raw-string case relies on this to get its
// backslashes into the document; a quote in a value would end the string early.
std::string Entry(const std::string& cps, const std::string& type, const std::string& data) {
    return R"({"Cps":")" + cps + R"(","UpdateType":")" + type + R"(","UpdateData":")" + data + R"("})";
}

TEST(ReadyGatesRulesTest, TheStoreDocumentChoosesTheLastEntryForTheVariantElseTheLastDefault) {
    struct Case {
        const char* name;
        std::string document;
        std::optional<Launcher::StoreUpdateChoice> choice;  // nullopt: the document says nothing
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"default web page, then the variant without a type",
         Doc(Entry("", "2", "https://page") + "," + Entry("cps_a", "", "ignored")),
         Launcher::StoreUpdateChoice{"2", "https://page"}},
        {"two entries for the variant: the later wins",
         Doc(Entry("cps_a", "1", "first") + "," + Entry("cps_a", "2", "second")),
         Launcher::StoreUpdateChoice{"2", "second"}},
        {"two default entries: the later wins", Doc(Entry("", "2", "a") + "," + Entry("", "3", "b")),
         Launcher::StoreUpdateChoice{"3", "b"}},
        {"the variant's entry with a type is taken whole, even with empty data",
         Doc(Entry("", "2", "https://page") + "," + Entry("cps_a", "1", "")),
         Launcher::StoreUpdateChoice{"1", ""}},
        {"other variants are skipped", Doc(Entry("cps_b", "1", "b") + "," + Entry("", "2", "d")),
         Launcher::StoreUpdateChoice{"2", "d"}},
        {"the variant compares case-sensitively", Doc(Entry("CPS_A", "1", "x")), Launcher::StoreUpdateChoice{}},
        {"no entry at all", Doc(""), Launcher::StoreUpdateChoice{}},
        {"entries that are not an array", R"({"PlatformInfo_update":"1"})", Launcher::StoreUpdateChoice{}},
        {"entries as an object's member values",
         R"({"PlatformInfo_update":{"x":)" + Entry("cps_a", "2", "u") + "}}",
         Launcher::StoreUpdateChoice{"2", "u"}},
        {"missing members read as empty", Doc(R"({"UpdateType":"2","UpdateData":"u"})"),
         Launcher::StoreUpdateChoice{"2", "u"}},
        {"values that are not strings read as empty",
         Doc(R"({"Cps":"cps_a","UpdateType":1,"UpdateData":"u"},)" + Entry("", "2", "d")),
         Launcher::StoreUpdateChoice{"2", "d"}},
        {"an entry that is not an object is skipped", Doc(Entry("", "2", "d") + R"(,"x",null,7)"),
         Launcher::StoreUpdateChoice{"2", "d"}},
        {"strings stay raw", Doc(Entry("", "2", R"(https:\/\/page)")),
         Launcher::StoreUpdateChoice{"2", R"(https:\/\/page)"}},
        {"other top-level members are ignored", R"({"a":1,"PlatformInfo_update":[],"b":[]})",
         Launcher::StoreUpdateChoice{}},
        {"no member", R"({"platforminfo_update":[]})", std::nullopt},
        {"a string", R"("PlatformInfo_update")", std::nullopt},
        {"an array", "[" + Entry("", "2", "d") + "]", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"nested too deep", deep, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Launcher::StoreUpdateChoice> choice =
            Launcher::ChooseStoreUpdate(c.document, [] { return std::optional<std::string>("cps_a"); });
        ASSERT_EQ(choice.has_value(), c.choice.has_value());
        if (!choice) continue;
        EXPECT_EQ(choice->type, c.choice->type);
        EXPECT_EQ(choice->data, c.choice->data);
    }
    // Without a variant only the default entries count.
    const auto choice = Launcher::ChooseStoreUpdate(Doc(Entry("cps_a", "1", "x") + "," + Entry("", "2", "d")),
                                                 [] { return std::optional<std::string>(); });
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->type, "2");
}

TEST(ReadyGatesRulesTest, TheChosenPairJumpsOpensOrShowsTheMessage) {
    struct Case {
        const char* type;
        const char* data;
        Kind kind;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"1", "market://details?id=app", Kind::JumpToAppStore, "market://details?id=app", ""},
        {"1", "https://store/app,com.store.market", Kind::JumpToAppStore, "https://store/app",
         "com.store.market"},
        {"1", "link,pkg,extra", Kind::JumpToAppStore, "link", "pkg"},
        {"1", ",pkg", Kind::JumpToAppStore, "", "pkg"},
        {"1", "", Kind::Message, "", ""},
        {"2", "https://page", Kind::OpenURL, "https://page", ""},
        {"2", "", Kind::Message, "", ""},
        {"3", "Please update", Kind::Message, "Please update", ""},
        {"", "Go to the store", Kind::Message, "Go to the store", ""},
        {"", "", Kind::Message, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.data);
        const Launcher::StoreUpdateAction action = Launcher::StoreUpdateActionFor({c.type, c.data});
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.first, c.first);
        EXPECT_EQ(action.second, c.second);
    }
}

class ReadyGatesTest : public TestSupport::ReadyGatesRoadHarness {
protected:
    ReadyGatesTest() {
        sdkWrapper->SetVariant("cps_a");
        // The receiver of the publisher's replies, as the start-up hooks leave it.
        Velkin::Platform::NativeAndroid::GameOnLoad();
    }

    // The launcher started on a configuration without gates, up to date with the content host,
    // so the first pass ends on the success road.
    void StartUpToDate() {
        ServeConf("");
        ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "x,1003"));
        StartToGates();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return Count("12") == 1; }));
    }
    static int Count(const std::string& step) {
        int n = 0;
        for (const std::string& s : FunnelSteps()) n += s == step;
        return n;
    }
    // Runs the store-update document step against this document and waits until its request is
    // answered and handled.
    void FetchDocument(const std::string& path, TestRoute route) {
        server->SetRoute(path, std::move(route));
        ReadyGatesPeer gates(launcher());
        gates.m_strAppStoreURL() = server->Url(path);
        gates.store().OnConfirmNewVersionBigVersionUpdateWithInside();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits(path) >= 1; }));
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        RunFrames(3);
    }
    std::vector<Java::JavaCall> Jumps() const { return utilInterface->CallsTo(CI::kJumpToAppStoreMethod); }
};

TEST_F(ReadyGatesTest, TheGeneralBuildGoesStraightToTheSuccessRoad) {
    // Replaces the platform the road harness chose. It must come before the start, which reads it
    // to decide whether a configuration is fetched.
    utilInterface->SetPlatform(ready::PLATFORM_CODE_GENERAL);
    StartLauncher();
    // A fixed number of frames is enough here because this build waits for no reply from the
    // server.
    RunFrames(3);
    EXPECT_EQ(GateSteps(), 1);
    // The configuration step's two events, then the success road's.
    EXPECT_EQ(FunnelSteps(), (std::vector<std::string>{"2", "3", "11", "12"}));
    EXPECT_TRUE(server->Targets().empty());
    EXPECT_FALSE(scene.tip->activeSelf());
}

TEST_F(ReadyGatesTest, EachGateShowsItsTipAndNoGateGoesOnToTheLookup) {
    StartUpToDate();
    struct Case {
        const char* app;
        const char* limit;
        const char* optimize;
        Gate gate;
    };
    // Both cases without a gate keep version 1.2.3, because the resource folder is named after the
    // app version and StartUpToDate served the lookup file for that version. Another version that
    // passes the gates would need a route of its own.
    const Case cases[] = {
        {"1.2.3", "", "", Gate::None},        {"1.2.3", "1.2.3", "", Gate::None},
        {"1.2.2", "1.2.3", "", Gate::Forced}, {"1.5", "1.0", "2.0", Gate::Optional},
        {"1.0", "2.0", "3.0", Gate::Forced},
    };
    ReadyGatesPeer gates(launcher());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.limit + " / " + c.optimize);
        settings.version = c.app;
        ApplySettings();
        gates.m_strLimitAppVersion() = c.limit;
        gates.m_strOptimizeAppVersion() = c.optimize;
        // Events and requests pile up over the cases, so each case is measured against the numbers
        // taken just before its pass.
        const int successes = Count("12");
        const size_t requests = ResTargets().size();
        // Runs the window check again on the launcher already started, this time with the versions
        // set above.
        launcher().StartStepByUpdateRes();
        switch (c.gate) {
            case Gate::Forced:
                EXPECT_TRUE(scene.tip->activeSelf());
                EXPECT_EQ(scene.lblTip->text(), "Update the app");
                EXPECT_TRUE(Shown(scene.confirm));
                // The forced tip offers the single confirm button; the optional one below swaps it
                // for a pair, whose "Later" lets the player go on.
                EXPECT_FALSE(Shown(scene.yes));
                EXPECT_EQ(Caption(scene.confirm), "Yes");
                EXPECT_FALSE(scene.loading->activeSelf());
                break;
            case Gate::Optional:
                EXPECT_TRUE(scene.tip->activeSelf());
                EXPECT_EQ(scene.lblTip->text(), "Update the app");
                EXPECT_FALSE(Shown(scene.confirm));
                EXPECT_EQ(Caption(scene.yes), "Yes");
                EXPECT_EQ(Caption(scene.no), "Later");
                EXPECT_FALSE(scene.loading->activeSelf());
                break;
            case Gate::None:
                EXPECT_FALSE(scene.tip->activeSelf());
                EXPECT_TRUE(scene.loading->activeSelf());
                ASSERT_TRUE(TestSupport::StepUntil([&] { return Count("12") == successes + 1; }));
                break;
        }
        // Gives a request that should not happen time to reach the server before the count is
        // compared.
        RunFrames(2);
        // A pass without a gate costs one resource request, the version lookup, as the versions
        // are equal. A held gate costs none.
        EXPECT_EQ(ResTargets().size(), requests + (c.gate == Gate::None ? 1 : 0));
    }
}

TEST_F(ReadyGatesTest, NoUpdateHidesTheTipAndGoesOnToTheLookup) {
    // 1.2.3 is below 1.3 because 2 is less than 3 in the second part, so the optional gate holds.
    ServeConf(R"("OptimizeAppVersion":"1.3")");
    ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "x,1003"));
    StartToGates();
    ASSERT_TRUE(Shown(scene.no));
    EXPECT_TRUE(ResTargets().empty());
    scene.no->OnClick();
    EXPECT_FALSE(scene.tip->activeSelf());
    ASSERT_TRUE(TestSupport::StepUntil([&] { return Count("12") == 1; }));
    ASSERT_EQ(ResTargets().size(), 1u);
    // A match at position 0 means the target starts with this text. The value after "t=" is left
    // out of the comparison.
    EXPECT_EQ(ResTargets()[0].rfind(ResPath("MaxResVersion.txt?t="), 0), 0u);
}

TEST_F(ReadyGatesTest, ThePublishersUpdateComesFirstAndItsFailureFetchesTheDocument) {
    // 2.0 is above the app's 1.2.3, which brings up the forced tip with its confirm button. Here
    // the document's URL reaches the launcher through the configuration.
    ServeConf(R"("LimitAppVersion":"2.0","AppStoreURL":")" + server->Url("/store.json") + R"(")");
    server->SetRoute("/store.json", TestRoute::Answer(200, Doc(Entry("", "2", "https://page"))));
    sdkWrapper->SetFeatureAvailable(0, true);
    sdkWrapper->ReplyOnCall("UpdateGame", true, "{}");
    StartToGates();
    // The start has made calls of its own, so the order is checked from this position on.
    const size_t before = sdkWrapper->Calls().size();
    scene.confirm->OnClick();
    RunFrames(3);
    // The feature check comes first, then the publisher's update.
    std::vector<std::string> calls;
    for (size_t i = before; i < sdkWrapper->Calls().size(); ++i)
        calls.push_back(sdkWrapper->Calls()[i].method);
    EXPECT_EQ(calls, (std::vector<std::string>{"IsFeatureAvailable", "UpdateGame"}));
    EXPECT_EQ(sdkWrapper->CallCount("UpdateGame"), 1u);
    EXPECT_EQ(sdkWrapper->CallCount("GetDownloadUrl"), 0u);
    // A successful publisher's update ends the road: neither the download URL nor the document is
    // asked for.
    EXPECT_EQ(server->Hits("/store.json"), 0);
    // Nothing on the store road closes the update tip.
    EXPECT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), "Update the app");

    // The tip is still open, so the same button can start a second round. This time the failed
    // update leads straight to the document, without asking for the download URL in between.
    sdkWrapper->ReplyOnCall("UpdateGame", false, R"({"error":"UNKNOWN_ERROR"})");
    scene.confirm->OnClick();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return !openedUrls->empty(); }));
    EXPECT_EQ(sdkWrapper->CallCount("UpdateGame"), 2u);
    EXPECT_EQ(sdkWrapper->CallCount("GetDownloadUrl"), 0u);
    EXPECT_EQ(server->Hits("/store.json"), 1);
    EXPECT_EQ(*openedUrls, (std::vector<std::string>{"https://page"}));
}

TEST_F(ReadyGatesTest, WithoutThePublishersUpdateItsDownloadUrlOpensElseTheDocumentIsFetched) {
    ServeConf(R"("LimitAppVersion":"2.0","AppStoreURL":")" + server->Url("/store.json") + R"(")");
    server->SetRoute("/store.json", TestRoute::Answer(200, Doc(Entry("", "2", "https://page"))));
    StartToGates();
    struct Case {
        bool succeed;
        const char* reply;
        std::vector<std::string> opened;
        int documentHits;
    };
    // A download URL with text in it is opened and the document is left alone. An empty URL, a
    // reply without that member and a failed call each lead to the document and its page.
    const Case cases[] = {
        {true, R"({"downloadUrl":"https://dl.example/app.apk"})", {"https://dl.example/app.apk"}, 0},
        {true, R"({"downloadUrl":""})", {"https://page"}, 1},
        {true, "{}", {"https://page"}, 1},
        {false, R"({"error":"UNKNOWN_ERROR","message":"no url"})", {"https://page"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The wait below ends as soon as a URL has been opened, so one left from the case before
        // would satisfy it too early.
        openedUrls->clear();
        const int hits = server->Hits("/store.json");
        sdkWrapper->ReplyOnCall("GetDownloadUrl", c.succeed, c.reply);
        scene.confirm->OnClick();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return !openedUrls->empty(); }));
        EXPECT_EQ(*openedUrls, c.opened);
        EXPECT_EQ(server->Hits("/store.json") - hits, c.documentHits);
    }
    EXPECT_EQ(sdkWrapper->CallCount("UpdateGame"), 0u);
    // The line ends with the "message" of the failed reply, which just one of the cases carries.
    EXPECT_EQ(log.Count(Engine::LogType::Error, "GetDownloadUrl failed: no url"), 1);
}

TEST_F(ReadyGatesTest, TheDocumentsChoiceJumpsToTheStoreOpensThePageOrShowsTheMessage) {
    StartUpToDate();
    ReadyGatesPeer(launcher()).store().OnNewVersionBigVersionUpdate();

    FetchDocument("/jump-pkg.json",
                  TestRoute::Answer(200, Doc(Entry("cps_a", "1", "https://store/app,com.market"))));
    ASSERT_EQ(Jumps().size(), 1u);
    EXPECT_EQ(sdkWrapper->CallCount("GetVariant"), 1u);
    EXPECT_EQ(Jumps()[0].TextArg(0), "https://store/app");
    EXPECT_EQ(Jumps()[0].TextArg(1), "com.market");

    FetchDocument("/jump.json", TestRoute::Answer(200, Doc(Entry("cps_a", "1", "market://details?id=app"))));
    ASSERT_EQ(Jumps().size(), 2u);
    EXPECT_EQ(Jumps()[1].TextArg(0), "market://details?id=app");
    EXPECT_EQ(Jumps()[1].TextArg(1), "");

    FetchDocument("/page.json", TestRoute::Answer(200, Doc(Entry("", "2", "https://page") + "," +
                                                           Entry("cps_a", "", "x"))));
    EXPECT_EQ(*openedUrls, (std::vector<std::string>{"https://page"}));
    // So far the update tip stayed.
    EXPECT_EQ(scene.lblTip->text(), "Update the app");

    FetchDocument("/message.json",
                  TestRoute::Answer(200, Doc(Entry("cps_a", "3", "Update in the store, please"))));
    EXPECT_EQ(scene.lblTip->text(), "Update in the store, please");
    EXPECT_TRUE(Shown(scene.confirm));
    EXPECT_EQ(Caption(scene.confirm), "Yes");
    EXPECT_EQ(Jumps().size(), 2u);
    EXPECT_EQ(openedUrls->size(), 1u);
}

TEST_F(ReadyGatesTest, EmptyDataShowsTheCommonMessageWhoseYesQuits) {
    StartUpToDate();
    // The variant's entry has a type, so it is taken despite its empty data and the default page
    // is not used. The message then has no text of its own, and the common one from the UI strings
    // fills in.
    FetchDocument("/empty.json", TestRoute::Answer(200, Doc(Entry("", "2", "https://page") + "," +
                                                            Entry("cps_a", "1", ""))));
    EXPECT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), "Please update from the store");
    EXPECT_TRUE(Jumps().empty());
    EXPECT_TRUE(openedUrls->empty());
    // Checked before the click as well, so that the quit request is known to come from the button.
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    scene.confirm->OnClick();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_FALSE(scene.tip->activeSelf());
}

TEST_F(ReadyGatesTest, AFailedDocumentRequestShowsTheRetryTipWithItsLogLine) {
    StartUpToDate();
    ReadyGatesPeer(launcher()).store().OnNewVersionBigVersionUpdate();
    FetchDocument("/store.json", TestRoute::Answer(404));
    EXPECT_EQ(scene.lblTip->text(), "Could not load");
    EXPECT_TRUE(Shown(scene.confirm));
    EXPECT_FALSE(Shown(scene.no));
    EXPECT_EQ(Caption(scene.confirm), "Yes");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"OnConfirmNewVersionBigVersionUpdate HttpError"}));

    // "Yes" takes the store road again: the download URL is asked for, then the document.
    sdkWrapper->ReplyOnCall("GetDownloadUrl", true, R"({"downloadUrl":""})");
    scene.confirm->OnClick();
    EXPECT_EQ(sdkWrapper->CallCount("GetDownloadUrl"), 1u);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits("/store.json") == 4; }));
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    RunFrames(3);
    EXPECT_EQ(log.Count(Engine::LogType::Error, "OnConfirmNewVersionBigVersionUpdate HttpError"), 2);
}

TEST_F(ReadyGatesTest, ADocumentWithoutBodyShowsTheRetryTipWithoutALogLine) {
    StartUpToDate();
    ReadyGatesPeer(launcher()).store().OnNewVersionBigVersionUpdate();
    FetchDocument("/store.json", TestRoute::Answer(200, ""));
    EXPECT_EQ(scene.lblTip->text(), "Could not load");
    EXPECT_TRUE(Shown(scene.confirm));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ReadyGatesTest, ADocumentThatSaysNothingLeavesTheUpdateTip) {
    StartUpToDate();
    ReadyGatesPeer(launcher()).store().OnNewVersionBigVersionUpdate();
    const size_t variantsAsked = sdkWrapper->CallCount("GetVariant");
    const char* documents[] = {"[]", "not json", R"({"other":[]})", "{\"PlatformInfo_update\":[", "\"text\""};
    int i = 0;
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        FetchDocument("/nothing" + std::to_string(i++) + ".json", TestRoute::Answer(200, document));
        EXPECT_EQ(scene.lblTip->text(), "Update the app");
        EXPECT_TRUE(Shown(scene.confirm));
    }
    EXPECT_TRUE(Jumps().empty());
    EXPECT_TRUE(openedUrls->empty());
    EXPECT_TRUE(Errors().empty());
    // The variant is asked for only when the document is one.
    EXPECT_EQ(sdkWrapper->CallCount("GetVariant"), variantsAsked);
}

}  // namespace
