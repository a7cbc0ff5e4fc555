// The resource version lookup: the newest version from "MaxResVersion.txt", the per-app-version
// cap, the version list and its package entry, the URLs asked for, and where each outcome leads
// (the size prompt, the success road, or the update-failure handling).

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/MaxResVersion.h"
#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/DateTime.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "tests/EngineLauncher/ReadyGatesRoadHarness.h"

namespace {

using Lookup = Launcher::ResPackageLookup;
using TestSupport::TestRoute;

TEST(ReadyLookupRulesTest, TheNewestVersionIsTheSecondFieldOnceTheLineBreaksAreGone) {
    struct Case {
        const char* text;
        std::optional<int> version;
    };
    const Case cases[] = {
        {"x,1005", 1005},
        {"x,1005\n", 1005},
        {"x,1005\r\n\t ", 1005},
        {"x,10\r\n05", 1005},
        {"x\n,1005", 1005},
        {"x,1005,extra,more", 1005},
        {",1005", 1005},
        {"x, 1005 ", 1005},
        {"x,-3", -3},
        {"x,0", 0},
        {"1005", std::nullopt},
        {"1005\n", std::nullopt},
        {"x,", std::nullopt},
        {"x,,1005", std::nullopt},
        {"x,abc", std::nullopt},
        {"x,10 05", std::nullopt},
        {"x,1005.0", std::nullopt},
        {"x,99999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Launcher::ReadMaxResVersion(c.text), c.version);
    }
}

TEST(ReadyLookupRulesTest, TheCapAppliesFrom1000UpToTheNewestVersionAndNeverToTheWhiteList) {
    struct Case {
        std::unordered_map<std::string, int> caps;
        bool whiteListed;
        int result;
    };
    const std::vector<Case> cases = {
        {{}, false, 1005},
        {{{"1.2.3", 1004}}, false, 1004},
        {{{"1.2.3", 1005}}, false, 1005},
        {{{"1.2.3", 1000}}, false, 1000},
        {{{"1.2.3", 999}}, false, 1005},
        {{{"1.2.3", 1006}}, false, 1005},
        {{{"1.2.3", 1004}}, true, 1005},
        {{{"1.2.4", 1004}, {"1.2", 1004}}, false, 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << " white " << c.whiteListed);
        EXPECT_EQ(Launcher::CapResVersion(1005, c.caps, "1.2.3", c.whiteListed), c.result);
    }
}

TEST(ReadyLookupRulesTest, APackageNameMustBeAPlainFileName) {
    const std::pair<std::string, bool> cases[] = {
        {"1003_1005.zip", true},
        {"..zip", true},
        {"...", true},
        {"名前.zip", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../1003.zip", false},
        {"sub/1003.zip", false},
        {"/1003.zip", false},
        {"sub\\1003.zip", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak.zip", false},
        {"tab\t.zip", false},
        {"del\x7f.zip", false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Launcher::IsPlainFileName(name), plain);
    }
}

// Views the string's bytes without copying them, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ReadyLookupRulesTest, TheEntryIsTheFirstDirectChildOfTheFirstAppNameWithTheVersionsId) {
    struct Case {
        const char* name;
        std::string xml;
        Lookup::Result result;
        std::string package;
        int size;
    };
    const std::vector<Case> cases = {
        {"plain", R"(<R><AppName><p id="1003" name="a.zip" size="42"/></AppName></R>)", Lookup::Result::Found,
         "a.zip", 42},
        {"with a byte-order mark",
         "\xEF\xBB\xBF<R><AppName><p id=\"1003\" name=\"a.zip\" size=\"7\"/></AppName></R>",
         Lookup::Result::Found, "a.zip", 7},
        {"the first of two entries for the version",
         R"(<R><AppName><p id="1001" name="x.zip" size="1"/><p id="1003" name="first.zip" size="2"/>)"
         R"(<q id="1003" name="second.zip" size="3"/></AppName></R>)",
         Lookup::Result::Found, "first.zip", 2},
        {"any element name, text and comments between",
         R"(<R><AppName>text<!-- c --><entry id="1003" name="e.zip" size="5">inner</entry></AppName></R>)",
         Lookup::Result::Found, "e.zip", 5},
        {"the first AppName counts",
         R"(<R><AppName><p id="1001" name="x.zip" size="1"/></AppName><AppName><p id="1003" name="y.zip" size="1"/></AppName></R>)",
         Lookup::Result::NoMatch, "", 0},
        {"no size", R"(<R><AppName><p id="1003" name="a.zip"/></AppName></R>)", Lookup::Result::Found,
         "a.zip", 0},
        {"a size that is not an integer",
         R"(<R><AppName><p id="1003" name="a.zip" size="4k"/></AppName></R>)", Lookup::Result::Found, "a.zip",
         0},
        {"ids compare as text", R"(<R><AppName><p id="01003" name="a.zip" size="1"/></AppName></R>)",
         Lookup::Result::NoMatch, "", 0},
        {"no entry for the version", R"(<R><AppName><p id="1001" name="a.zip" size="1"/></AppName></R>)",
         Lookup::Result::NoMatch, "", 0},
        {"an empty AppName", R"(<R><AppName/></R>)", Lookup::Result::NoMatch, "", 0},
        {"entries only deeper", R"(<R><AppName><g><p id="1003" name="a.zip" size="1"/></g></AppName></R>)",
         Lookup::Result::NoMatch, "", 0},
        {"no AppName", R"(<R><p id="1003" name="a.zip" size="1"/></R>)", Lookup::Result::NoAppName, "", 0},
        {"AppName only deeper", R"(<R><G><AppName><p id="1003" name="a.zip" size="1"/></AppName></G></R>)",
         Lookup::Result::NoAppName, "", 0},
        {"names are case-sensitive", R"(<R><appname><p id="1003" name="a.zip" size="1"/></appname></R>)",
         Lookup::Result::NoAppName, "", 0},
        {"the root itself is not looked at", R"(<AppName><p id="1003" name="a.zip" size="1"/></AppName>)",
         Lookup::Result::NoAppName, "", 0},
        {"a name with a folder", R"(<R><AppName><p id="1003" name="../a.zip" size="1"/></AppName></R>)",
         Lookup::Result::BadName, "../a.zip", 1},
        {"a name made a line break by backslash-n",
         R"(<R><AppName><p id="1003" name="a\nb.zip" size="1"/></AppName></R>)", Lookup::Result::BadName,
         "a\nb.zip", 1},
        {"no name", R"(<R><AppName><p id="1003" size="1"/></AppName></R>)", Lookup::Result::BadName, "", 1},
        {"an external entity stays unresolved",
         R"(<!DOCTYPE R [<!ENTITY x SYSTEM "file:///etc/passwd">]><R><AppName><p id="1003" name="&x;" size="1"/></AppName></R>)",
         Lookup::Result::Found, "&x;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lookup lookup = Launcher::FindResPackage(Bytes(c.xml), 1003);
        EXPECT_EQ(lookup.result, c.result);
        EXPECT_EQ(lookup.name, c.package);
        EXPECT_EQ(lookup.size, c.size);
    }
}

TEST(ReadyLookupRulesTest, AnEntityBombExpandsToNothing) {
    std::string xml = R"(<!DOCTYPE R [<!ENTITY a "aaaaaaaaaa">)";
    for (char level = 'b'; level <= 'j'; ++level) {
        const char previous = static_cast<char>(level - 1);
        xml += std::string("<!ENTITY ") + level + " \"" + std::string(10, '&') + "\">";
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += std::string("&") + previous + ";";
        xml.replace(xml.size() - 12, 10, refs);
    }
    xml += R"(]><R><AppName><p id="1003" name="&j;" size="1"/></AppName></R>)";
    const Lookup lookup = Launcher::FindResPackage(Bytes(xml), 1003);
    EXPECT_EQ(lookup.result, Lookup::Result::Found);
    EXPECT_EQ(lookup.name, "&j;");
}

TEST(ReadyLookupRulesTest, AMalformedListRaises) {
    const std::string cases[] = {"", "not xml", "<R><AppName>", "<R></S>", "\xEF\xBB\xBF"};
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(Launcher::FindResPackage(Bytes(xml), 1003), std::runtime_error);
    }
}

class ReadyLookupTest : public TestSupport::ReadyGatesRoadHarness {
protected:
    // The device is at version 1003 in these tests, so the second entry is the one to be picked.
    // Its 3145728 bytes are 3 * 1024 * 1024, which the prompt shows as 3.00 MB; picking the first
    // entry by mistake would show another size.
    static constexpr char kList1005[] =
        R"(<ResVersion><AppName><p id="1001" name="1001_1005.zip" size="900"/>)"
        R"(<p id="1003" name="1003_1005.zip" size="3145728"/></AppName></ResVersion>)";

    ReadyLookupTest() {
        // On the carrier network the size prompt shows, so the lookup's hand-over can be seen.
        settings.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
        ApplySettings();
    }

    // Builds the time-stamp query from the virtual clock as it stands now. The clock moves with
    // the frames, so a test must call this right after the launcher has sent its request and
    // before it steps on.
    std::string Query() const {
        return "?t=" + std::to_string(ThirdParty::Extensions::Utils::GetTimeStamp(Engine::DateTime::Now()));
    }
    // Counts every matching step so far, and earlier launcher starts in the same test may have
    // added some. Tests that start more than once therefore compare against a count taken
    // beforehand.
    static int Count(const std::string& step) {
        int n = 0;
        for (const std::string& s : FunnelSteps()) n += s == step;
        return n;
    }
    // Steps until the update-failure handling ran.
    void StepUntilFailure(int failures = 1) {
        // The count must match exactly, so a failure handled more often than expected runs into
        // the timeout. A failed ASSERT leaves only this helper, and the calling test goes on to
        // its own checks.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return Count("6") == failures; }));
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    }
    static constexpr char kFailLine[] = "EngineLauncherRes: Update Resource Fail";
};

TEST_F(ReadyLookupTest, TheNewestVersionsListIsFetchedAndItsPackageGoesToTheSizePrompt) {
    ServeConf("");
    ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "x,1005\n"));
    ServeRes("1005/ResVersion1005.xml", TestRoute::Answer(200, kList1005));
    StartToGates();
    const std::string query = Query();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
    // The order matters: the list's path contains the version read from the first answer, so it
    // cannot be asked for earlier. Only the first request carries the time stamp.
    EXPECT_EQ(ResTargets(), (std::vector<std::string>{ResPath("MaxResVersion.txt" + query),
                                                      ResPath("1005/ResVersion1005.xml")}));
    EXPECT_EQ(scene.lblTip->text(), "Download 3.00 MB?");
    EXPECT_TRUE(Shown(scene.yes));
    EXPECT_EQ(Caption(scene.no), "Quit");
    EXPECT_EQ(Count("5"), 1);
    EXPECT_EQ(Count("6"), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ReadyLookupTest, TheTimeStampQueryIsTheClocksWholeSeconds) {
    LoadLauncher();
    // The virtual clock starts at 2026-01-01 00:00:00 UTC.
    EXPECT_EQ(launcher().GetRandomParam(), "?t=1767225600");
    Step(0.75);
    EXPECT_EQ(launcher().GetRandomParam(), "?t=1767225600");
    // The clock now stands 3601.25 s after its start, and the fraction is cut off: 1767225600 +
    // 3601 = 1767229201. The step of 0.75 s before it shows that the seconds are not rounded up.
    Step(3600.5);
    EXPECT_EQ(launcher().GetRandomParam(), "?t=1767229201");
}

TEST_F(ReadyLookupTest, AnUpToDateDeviceTakesTheSuccessRoadWithoutFurtherRequests) {
    // No update is needed when the local version equals the newest one or is above it. A newest
    // version of 0 is a readable number below 1003, so it also counts as up to date and not as a
    // failure.
    const std::pair<const char*, const char*> cases[] = {
        {"ResVersion=1005\n", "x,1005"}, {"ResVersion=1007\n", "x,1005\n"}, {"ResVersion=1003\n", "x,0"}};
    for (const auto& [builtIn, newest] : cases) {
        SCOPED_TRACE(std::string(builtIn) + newest);
        WriteResource("Version.txt", builtIn);
        ServeConf("");
        ServeRes("MaxResVersion.txt", TestRoute::Answer(200, newest));
        // Requests and funnel steps add up over the rows, so each row is measured from its own
        // starting counts.
        const size_t before = ResTargets().size();
        const int successes = Count("12");
        StartToGates();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return Count("12") == successes + 1; }));
        RunFrames(3);
        // The one new request is the one for the newest version; the frames run before this give a
        // stray list request time to show up.
        EXPECT_EQ(ResTargets().size(), before + 1);
        EXPECT_FALSE(scene.tip->activeSelf());
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(ReadyLookupTest, AnUnreadableNewestVersionIsAnUpdateFailureWithoutALineOfItsOwn) {
    ServeConf("");
    ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "1005\n"));
    StartToGates();
    StepUntilFailure();
    EXPECT_EQ(Errors(), (std::vector<std::string>{kFailLine}));
    EXPECT_EQ(scene.lblTip->text(), "Update failed");

    // No body (a zero-byte body counts as none), no second field, a field that is no number.
    const char* const bodies[] = {"", "x,", "x,abc"};
    int failures = 1;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        ServeRes("MaxResVersion.txt", TestRoute::Answer(200, body));
        StartToGates();
        StepUntilFailure(++failures);
        EXPECT_EQ(Count("6"), failures);
    }
    EXPECT_EQ(log.Count(Engine::LogType::Error), failures);
    // Only the newest version was asked for, never a version list.
    const std::vector<std::string> targets = ResTargets();
    EXPECT_EQ(targets.size(), static_cast<size_t>(failures));
    for (const std::string& target : targets) EXPECT_EQ(target.rfind(ResPath("MaxResVersion.txt?t="), 0), 0u);
}

TEST_F(ReadyLookupTest, AFailedNewestVersionRequestLogsItsUrl) {
    ServeConf("");
    ServeRes("MaxResVersion.txt", TestRoute::Answer(503));
    StartToGates();
    // Built before any further step, because the logged URL holds the second in which the request
    // was made.
    const std::string url = server->Url(ResPath("MaxResVersion.txt" + Query()));
    StepUntilFailure();
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"OnLoadSuitableResVersion Error URL " + url + " ", kFailLine}));
    EXPECT_EQ(scene.lblTip->text(), "Update failed");
}

TEST_F(ReadyLookupTest, TheCapPicksTheListOfTheCappedVersionExceptForTheWhiteList) {
    struct Case {
        const char* cfg;
        const char* list;
    };
    // Rows two and three have caps outside 1000 to 1005 and so keep the newest version. The last
    // row has a cap within the range, but its white list entry lifts it and 1005 is fetched again.
    const Case cases[] = {
        {R"("LimitResVersion":"1.2.3,1004")", "1004/ResVersion1004.xml"},
        {R"("LimitResVersion":"1.2.3,999")", "1005/ResVersion1005.xml"},
        {R"("LimitResVersion":"1.2.3,1006")", "1005/ResVersion1005.xml"},
        {R"("LimitResVersion":"1.2.3,1004","WhiteListIP":"10.1.2.3")", "1005/ResVersion1005.xml"},
    };
    ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "x,1005"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cfg);
        ServeConf(c.cfg);
        ServeRes(c.list, TestRoute::Answer(
                             200, R"(<R><AppName><p id="1003" name="p.zip" size="1048576"/></AppName></R>)"));
        // Several rows fetch the same 1005 list, so only the increase since this point belongs to
        // the current row.
        const int hits = server->Hits(ResPath(c.list));
        StartToGates();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
        EXPECT_EQ(server->Hits(ResPath(c.list)), hits + 1);
        EXPECT_EQ(scene.lblTip->text(), "Download 1.00 MB?");
    }
}

TEST_F(ReadyLookupTest, VersionListFailuresEndInTheFailureHandlingWithTheirLines) {
    ServeConf("");
    ServeRes("MaxResVersion.txt", TestRoute::Answer(200, "x,1005"));
    ServeRes("1005/ResVersion1005.xml", TestRoute::Answer(404));
    StartToGates();
    const std::string url = server->Url(ResPath("1005/ResVersion1005.xml"));
    StepUntilFailure();
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"OnLoadResVersionByStepUpdate Error URL " + url + " ", kFailLine}));
    // No time-stamp on the version list.
    EXPECT_EQ(ResTargets().back(), ResPath("1005/ResVersion1005.xml"));

    struct Case {
        const char* name;
        std::optional<std::string> body;
        std::vector<std::string> lines;
    };
    const std::string noMatch = "OnLoadResVersionByStepUpdate Fail By NoMatchVersion Error URL " + url + " ";
    const std::vector<Case> cases = {
        {"no body", std::nullopt, {kFailLine}},
        {"no AppName", "<R><p id=\"1003\" name=\"a.zip\" size=\"1\"/></R>", {kFailLine}},
        {"AppName only deeper",
         "<R><G><AppName><p id=\"1003\" name=\"a.zip\" size=\"1\"/></AppName></G></R>",
         {kFailLine}},
        {"no entry",
         "<R><AppName><p id=\"1001\" name=\"a.zip\" size=\"1\"/></AppName></R>",
         {noMatch, kFailLine}},
        {"malformed",
         "<R><AppName>",
         {"OnLoadResVersionByStepUpdate TryParse: Start-end tags mismatch at offset 11", kFailLine}},
        {"a name with a folder",
         "<R><AppName><p id=\"1003\" name=\"../a.zip\" size=\"1\"/></AppName></R>",
         {kFailLine}},
        {"no size",
         "<R><AppName><p id=\"1003\" name=\"a.zip\"/></AppName></R>",
         {"OnNewVersionCheckUpdate Fail By nResPackageSize Error", kFailLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero-byte body counts as none.
        ServeRes("1005/ResVersion1005.xml", TestRoute::Answer(200, c.body.value_or("")));
        log.Clear();
        const int failures = Count("6");
        StartToGates();
        StepUntilFailure(failures + 1);
        EXPECT_EQ(Errors(), c.lines);
    }
}

}  // namespace
