// The game load as the started launcher takes it: the game files' search, the metadata blocks,
// the module's load and its check, the hand-over to the game's entry, a second arrival, and the
// failures, each with its log line and the repair-or-quit tip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/AppliedManifests.h"
#include "EngineLauncher/GameLoad.h"
#include "EngineLauncher/GameModule.h"
#include "EngineLauncher/ready.h"
#include "Platform/Crypto/Md5.h"
#include "Platform/Crypto/Sha256.h"
#include "Platform/Engine/Application.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/MetadataImage.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIRoot.h"
#include "tests/EngineLauncher/ReadyGameLoadPeer.h"
#include "tests/EngineLauncher/ReadyHarness.h"
#include "tests/EngineLauncher/ReadyTestPeer.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"
#include "tools/Ed25519Signer.h"

namespace {

// What the probe module's entry saw at the moment the launcher called it.
struct ProbeRecord {
    int calls = 0;
    bool shaderHookEmpty = false;
    bool pressHookEmpty = false;
    int resVersion = 0;
    int platform = 0;
    std::string launch;
    std::string server;
    // When set, the entry fails with this text.
    std::string failWith;
};

// The static inside the function gives the exported probe function and the tests one shared
// record. It outlives each test, so the fixture's constructor resets it.
ProbeRecord& Probe() {
    static ProbeRecord record;
    return record;
}

}  // namespace

// Called by the probe module's CreateNew (resolved when the module is opened).
extern "C" __attribute__((visibility("default"))) const char* LauncherTestGameProbe(int resVersion,
                                                                                    int platform,
                                                                                    const char* launch,
                                                                                    const char* server) {
    ProbeRecord& record = Probe();
    ++record.calls;
    // The hooks are read here, during the call, because a look at them after the load could not
    // tell whether they were emptied before or after the entry ran.
    record.shaderHookEmpty = !UIRoot::getShader();
    record.pressHookEmpty = !UIButton::scaleTweenButtonFunction();
    record.resVersion = resVersion;
    record.platform = platform;
    record.launch = launch;
    record.server = server;
    // A null result means success. Otherwise the pointer leads into the record's own string, so it
    // holds only while `failWith` is left unchanged.
    return record.failWith.empty() ? nullptr : record.failWith.c_str();
}

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kTp1[] = "android/clr/tp1.bin";
constexpr char kEg1[] = "android/clr/eg1.bin";
constexpr char kRepairText[] = "Update failed";
constexpr char kFixClientText[] = "Repair removes the downloads. Repair now?";
constexpr char kChangeText[] = "The game changed";

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // EXPECT records the failure but does not stop, so an unreadable file yields empty bytes and
    // the test carries on with them.
    EXPECT_TRUE(in) << path;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Scrambled(Bytes module) {
    HotUpdate::GameDllScrambler(LauncherSettings::Current().scrambler).Apply(module);
    return module;
}

Bytes PackedSampleGame() { return ReadBytes(std::filesystem::path(GAME_PACKAGE_DIR) / "eg1.bin"); }
Bytes PackedSampleMetadata() { return ReadBytes(std::filesystem::path(GAME_PACKAGE_DIR) / "tp1.bin"); }
// The probe module is scrambled here because it is read as built, while the two sample files are
// already in their packed form in the package folder.
Bytes PackedProbeGame() { return Scrambled(ReadBytes(PROBE_GAME_MODULE)); }

// The sample game's record of its last CreateNew, asked of the copy loaded last.
std::string SampleLastCall() {
    const auto& loaded = HotUpdate::Assembly::GetLoadedAssemblies();
    // Walks from the newest module to the oldest, since one test can load several copies and each
    // keeps its own call count. The result is empty when no loaded module has both the type and
    // the method, which tests use as the sign that the sample game did not start.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        const HotUpdate::Type* type = (*it)->GetType("GameManager");
        if (type == nullptr) continue;
        // A module may have the type but not this method. The search then goes on to older modules
        // instead of ending.
        if (const HotUpdate::MethodInfo* lastCall = type->GetMethod("LastCall"))
            return lastCall->Invoke({}).AsString();
    }
    return {};
}

class ReadyGameLoadTest : public TestSupport::ReadyHarness {
public:
    // The table rows arrange their files through these.
    using LauncherHarness::streamingAssetsPath;
    using LauncherHarness::WritePersistent;
    using LauncherHarness::WriteStreamingAsset;

    // The launcher's package key from its base64 text (none for a text that is not one).
    static void UseKey(const std::string& base64) {
        LauncherSettings settings = LauncherSettings::Current();
        settings.packageKey = LauncherSettings::DecodePackageKey(base64);
        LauncherSettings::Install(settings);
    }

    ReadyGameLoadTest() {
        // Each test packs the game files it needs.
        RemoveSampleGame();
        Probe() = ProbeRecord{};
        WriteResource("UIString.txt",
                      "Yes_3=OK\nQuit_3=Leave\nLoadResFail_3=Load failed\nUpdateResFail_3=Update failed\n"
                      "UpdateResEngineGameChange_3=The game changed\nNo_3=Cancel\n"
                      "FixClient_3=Repair removes the downloads. Repair now?\n");
        WriteResource("Version.txt", "ResVersion=1003\n");
    }

    // The launcher started and arrived at the game load. On the general build the success road
    // leads there by itself; where the road stops short, the success step is taken here.
    // `beforeRoad` runs after the start frame, before the road.
    // How often the game load started: each start sends the code-loading event (12).
    static int GameLoadStarts() {
        const std::vector<std::string> steps = Funnel();
        return static_cast<int>(std::count(steps.begin(), steps.end(), "12"));
    }

    void ReachGameLoad(const std::function<void()>& beforeRoad = {}) {
        // The funnel counts this launcher's steps only.
        Analytics::AnalyticsClient::Instance().ClearCalls();
        LoadLauncher();
        Step();
        if (beforeRoad) beforeRoad();
        Step();
        RunFrames(2);
        ReadyGameLoadPeer peer(launcher());
        if (GameLoadStarts() == 0) peer.OnUpdateResSuccess();
        ASSERT_EQ(GameLoadStarts(), 1);
    }

    // Empty metadata is a handy input for tests about the module: the reader logs one known line
    // for it and the load continues.
    void PackInApp(const Bytes& tp1, const Bytes& eg1) const {
        WriteStreamingAsset(kTp1, AsText(tp1));
        WriteStreamingAsset(kEg1, AsText(eg1));
    }

    // Files in the version folder with the signed manifest of the package that brought them.
    void PackInVersionFolder(const std::vector<std::pair<std::string, Bytes>>& files, int version = 1005) {
        nlohmann::json listed = nlohmann::json::array();
        for (const auto& [name, bytes] : files) {
            WritePersistent("Version/" + name, AsText(bytes));
            listed.push_back(
                {{"name", name}, {"size", bytes.size()}, {"sha256", Crypto::Sha256::Hex(bytes)}});
        }
        KeepManifest(version, nlohmann::json{{"resourceVersion", version}, {"files", listed}}.dump());
    }
    void KeepManifest(int version, const std::string& manifest, bool breakSignature = false) {
        Bytes signature = signer.Sign({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()});
        if (breakSignature) signature[10] ^= 0x01;
        WritePersistent("Version/_manifests/" + std::to_string(version) + ".json", manifest);
        WritePersistent("Version/_manifests/" + std::to_string(version) + ".sig", AsText(signature));
        UseKey(signer.PublicKeyBase64());
    }

    // Text, both buttons and both captions must match, so the tip with the single confirm button
    // does not pass for this one.
    bool RepairTipShown() const {
        return scene.tip->activeSelf() && scene.lblTip->text() == kRepairText && Shown(scene.yes) &&
               Shown(scene.no) && Caption(scene.yes) == "OK" && Caption(scene.no) == "Leave";
    }

    // The repair question itself, as the repair button asks it.
    bool FixClientQuestionShown() const {
        return scene.tip->activeSelf() && scene.lblTip->text() == kFixClientText && Shown(scene.yes) &&
               Shown(scene.no) && !Shown(scene.confirm) && Caption(scene.yes) == "OK" &&
               Caption(scene.no) == "Cancel";
    }

    // Each test object makes its own key pair, so a manifest signed in one test does not verify
    // under the key of another.
    Tools::Ed25519Signer signer = Tools::Ed25519Signer::Generate();
};

// ---- The metadata blocks --------------------------------------------------------------------

Bytes Image(const std::string& assembly) {
    const Bytes payload{1, 2, 3};
    return HotUpdate::MetadataImage::Write(assembly, payload);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Writes the lowest byte first: 100 becomes 64 00 00 00 in hexadecimal, and 300 becomes 2C 01 00
// 00.
Bytes LengthField(uint32_t length) {
    return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
}

TEST_F(ReadyGameLoadTest, MetadataBlocksAreHandedOverUntilTheirStopIsLogged) {
    const Bytes first = Image("Shared.Core");
    const Bytes second = Image("Shared.Net");
    const Bytes twoBlocks = HotUpdate::MetadataBlockFile::Write({first, second});
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> loaded;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"empty file", {}, {}, "Load-ThirdParty-dll tpPos=0 tpSize=0"},
        {"two blocks and three stray bytes",
         Concat({twoBlocks, {7, 7, 7}}),
         {"Shared.Core", "Shared.Net"},
         "Load-ThirdParty-dll tpPos=" + std::to_string(twoBlocks.size()) +
             " tpSize=" + std::to_string(twoBlocks.size() + 3)},
        {"a length past the end",
         Concat({HotUpdate::MetadataBlockFile::Write({first}), LengthField(100), {1, 2}}),
         {"Shared.Core"},
         "Load-ThirdParty-dll tpPos=" + std::to_string(4 + first.size() + 4) +
             " tpSize=" + std::to_string(4 + first.size() + 4 + 2) + " headLength=100"},
        {"a zero-length block, then a whole one",
         HotUpdate::MetadataBlockFile::Write({{}, second}),
         {"Shared.Net"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HotUpdate::RuntimeApi::ResetForTests();
        log.Clear();
        GameModule::LoadMetadataBlocks(c.file);
        EXPECT_EQ(HotUpdate::RuntimeApi::LoadedMetadataAssemblies(), c.loaded);
        if (c.line.empty()) {
            EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
        } else {
            EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        }
    }
}

TEST_F(ReadyGameLoadTest, AnEmptyMetadataFileLogsOnceAndTheGameStillStarts) {
    PackInApp({}, PackedSampleGame());
    ReachGameLoad();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Load-ThirdParty-dll tpPos=0 tpSize=0"});
    // The count in the game's record shows that the entry ran despite the error line, and that it
    // ran on a freshly loaded copy.
    EXPECT_NE(SampleLastCall().find(";calls=1"), std::string::npos) << SampleLastCall();
    EXPECT_FALSE(scene.tip->activeSelf());
}

TEST_F(ReadyGameLoadTest, TheSampleMetadataLoadsEveryAssemblyItCarries) {
    PackInApp(PackedSampleMetadata(), PackedSampleGame());
    ReachGameLoad();
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
    EXPECT_FALSE(HotUpdate::RuntimeApi::LoadedMetadataAssemblies().empty());
    EXPECT_FALSE(SampleLastCall().empty());
}

// ---- Where the files come from ----------------------------------------------------------------

TEST_F(ReadyGameLoadTest, TheVersionFolderComesFirstThenThePackedFilesThenTheJavaSide) {
    // Each place holds a "tp1.bin" of its own size, so the block reader's stop line tells which
    // one the load took.
    const Bytes fromFolder(1, 0);
    const Bytes fromApp(2, 0);
    const Bytes fromJava(3, 0);
    struct Case {
        const char* what;
        bool folder;
        bool app;
        bool java;
        std::string line;
        size_t javaCalls;
    };
    // The Java side is asked once for each of the two files, and only when neither the version
    // folder nor the packed files have them.
    const std::vector<Case> cases = {
        {"all three", true, true, true, "Load-ThirdParty-dll tpPos=0 tpSize=1", 0},
        {"packed and Java", false, true, true, "Load-ThirdParty-dll tpPos=0 tpSize=2", 0},
        {"Java only", false, false, true, "Load-ThirdParty-dll tpPos=0 tpSize=3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places are emptied first, because files left over from the row before would answer
        // ahead of the place this row is about.
        std::filesystem::remove_all(persistentDataPath / "Version");
        std::filesystem::remove_all(streamingAssetsPath / "android");
        // The folder's files need the signed manifest written along with them. Without it they
        // would be refused, and the load would not move on to the next place.
        if (c.folder) PackInVersionFolder({{kTp1, fromFolder}, {kEg1, PackedSampleGame()}});
        if (c.app) PackInApp(fromApp, PackedSampleGame());
        if (c.java) {
            utilInterface->SetFile(kTp1, fromJava);
            utilInterface->SetFile(kEg1, PackedSampleGame());
        } else {
            utilInterface->RemoveFile(kTp1);
            utilInterface->RemoveFile(kEg1);
        }
        // Without this reset the second and third rows would count as later arrivals, which call
        // the game again without reading the metadata, so the expected line would be missing.
        ready::ResetForTests();
        // The call counter runs on across the rows, so each row compares the difference.
        const size_t callsBefore = utilInterface->CallCount("LoadFile");
        log.Clear();
        ReachGameLoad();
        EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(utilInterface->CallCount("LoadFile") - callsBefore, c.javaCalls);
        EXPECT_NE(SampleLastCall().find(";calls=1"), std::string::npos) << SampleLastCall();
    }
    // The first two rows made no calls, so these two belong to the last row. Their order shows
    // that the metadata is asked for before the module.
    const auto calls = utilInterface->CallsTo("LoadFile");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].TextArg(0), kTp1);
    EXPECT_EQ(calls[1].TextArg(0), kEg1);
}

TEST_F(ReadyGameLoadTest, TheGameFilesPathsFollowTheNameMap) {
    StartLauncher();
    ReadyGameLoadPeer peer(launcher());
    EXPECT_EQ(peer.GameFilePath("eg1.bin"), "android/clr/eg1.bin");
    // The map replaces the file name only. The folder in front stays, and a name without an entry,
    // such as "tp1.bin" below, is used as it is.
    peer.MapGameFile("eg1.bin", "eg1.3f2a.bin");
    EXPECT_EQ(peer.GameFilePath("eg1.bin"), "android/clr/eg1.3f2a.bin");
    EXPECT_EQ(peer.GameFilePath("tp1.bin"), "android/clr/tp1.bin");
}

// ---- The scrambler ----------------------------------------------------------------------------

TEST_F(ReadyGameLoadTest, UnscramblingTheBuildStepsModuleGivesTheModuleBack) {
    const Bytes module = ReadBytes(GAME_MODULE_FILE);
    std::optional<Bytes> packed = PackedSampleGame();
    ASSERT_EQ(packed->size(), module.size());
    EXPECT_NE(*packed, module);
    GameLoad::EncryptGameDllBytes(packed);
    EXPECT_EQ(*packed, module);
    GameLoad::EncryptGameDllBytes(packed);
    EXPECT_EQ(*packed, PackedSampleGame());
    std::optional<Bytes> absent;
    GameLoad::EncryptGameDllBytes(absent);
    EXPECT_FALSE(absent.has_value());
    EXPECT_EQ(GameLoad::GAMEDLL_ENCRYPT_KEY_HEAD(), HotUpdate::ScramblerSettings{}.headKey);
    EXPECT_EQ(GameLoad::GAMEDLL_ENCRYPT_KEY(), HotUpdate::ScramblerSettings{}.key);
}

// ---- The hand-over ----------------------------------------------------------------------------

TEST_F(ReadyGameLoadTest, TheGameRecordsTheVersionPlatformLaunchStringAndServerInfo) {
    WritePersistent("Version/Update.ver", "1.2.3,1007");
    PackInApp({}, PackedSampleGame());
    const ReadyGameLoadPeer::LaunchValues values{"1.2.9",
                                                 "https://store.example/app?id=1,2",
                                                 "https://news.example/",
                                                 "https://switch.example/",
                                                 "11;North;https://n.example/;https://n.example/"
                                                 "pay;12;Review;https://r.example/;https://r.example/pay",
                                                 705};
    // The values are set after the start frame and before the road, so they are in place when the
    // launch string is built.
    ReachGameLoad([&] { ReadyGameLoadPeer(launcher()).SetLaunchValues(values); });
    // The hash is taken of the plain module as built, not of the packed file, because the launcher
    // hashes the bytes after unscrambling them.
    const std::string md5 = Crypto::Md5::Hex(ReadBytes(GAME_MODULE_FILE));
    // The order of the fields is part of what the game receives: four launch values, the two
    // addresses the launcher holds, the module's MD5, then the load-failure text.
    const std::string launch =
        "1.2.9,https://store.example/app?id=1,2,https://news.example/,https://switch.example/," +
        launcher().strConfURL() + "," + launcher().strUpdateURL() + "," + md5 + ",Load failed";
    EXPECT_EQ(SampleLastCall(),
              "resVersion=1007;platform=705;launch=" + launch + ";server=" + values.serverInfo + ";calls=1");
    // The comma in the store address makes nine fields out of eight values.
    EXPECT_EQ(std::count(launch.begin(), launch.end(), ','), 8);
    EXPECT_EQ(ready::assemblyMD5(), md5);
    EXPECT_EQ(ready::assemblySize(), static_cast<int>(ReadBytes(GAME_MODULE_FILE).size()));
    EXPECT_FALSE(Shown(scene.fixClient));
}

TEST_F(ReadyGameLoadTest, TheKitHooksAreEmptyWhenTheGamesEntryRuns) {
    PackInApp({}, PackedProbeGame());
    LoadLauncher();
    Step();
    EXPECT_TRUE(static_cast<bool>(UIRoot::getShader()));
    EXPECT_TRUE(static_cast<bool>(UIButton::scaleTweenButtonFunction()));
    Step();
    RunFrames(2);
    ReadyGameLoadPeer peer(launcher());
    if (GameLoadStarts() == 0) peer.OnUpdateResSuccess();
    ASSERT_EQ(Probe().calls, 1);
    EXPECT_TRUE(Probe().shaderHookEmpty);
    EXPECT_TRUE(Probe().pressHookEmpty);
    EXPECT_EQ(Probe().resVersion, 1003);
    EXPECT_EQ(Probe().platform, 0);
    EXPECT_EQ(Probe().server, "");
}

// ---- A second arrival -------------------------------------------------------------------------

TEST_F(ReadyGameLoadTest, ASecondArrivalWithTheSameModuleCallsTheGameAgainWithoutALoad) {
    PackInApp({}, PackedSampleGame());
    ReachGameLoad();
    // The number of loaded modules is kept so that the second arrival can be shown to add none.
    const size_t loaded = HotUpdate::Assembly::GetLoadedAssemblies().size();
    ASSERT_NE(SampleLastCall().find(";calls=1"), std::string::npos);

    // The game brings the player back to the first scene, with a newer resource version.
    WritePersistent("Version/Update.ver", "1.2.3,1009");
    // The first arrival logged the line for the empty metadata. It has to go, or the final check
    // could not tell it from a second read.
    log.Clear();
    ReachGameLoad();
    EXPECT_EQ(HotUpdate::Assembly::GetLoadedAssemblies().size(), loaded);
    const std::string last = SampleLastCall();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(last.rfind("resVersion=1009;", 0), 0u) << last;
    // The count reaches 2 because the same loaded copy is called again. A newly loaded copy would
    // report 1.
    EXPECT_NE(last.find(";calls=2"), std::string::npos) << last;
    // No metadata was read again: an empty "tp1.bin" would have logged its stop.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
}

TEST_F(ReadyGameLoadTest, ASecondArrivalWithAChangedModuleAsksToQuit) {
    PackInApp({}, PackedSampleGame());
    ReachGameLoad();
    const size_t loaded = HotUpdate::Assembly::GetLoadedAssemblies().size();

    Bytes changed = PackedSampleGame();
    // One flipped bit leaves the length unchanged, so the difference shows in the content and not
    // in the size.
    changed[changed.size() / 2] ^= 0x20;
    WriteStreamingAsset(kEg1, AsText(changed));
    ReachGameLoad();
    EXPECT_EQ(HotUpdate::Assembly::GetLoadedAssemblies().size(), loaded);
    // The older copy still reports one call, so the changed file was neither loaded nor answered
    // by calling the old module again.
    EXPECT_NE(SampleLastCall().find(";calls=1"), std::string::npos) << SampleLastCall();
    ASSERT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), kChangeText);
    EXPECT_TRUE(Shown(scene.confirm));
    EXPECT_EQ(Caption(scene.confirm), "OK");
    // The tip alone must not quit. The request comes with the player's click on the confirm
    // button.
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    UICamera::Click(scene.confirm->gameObject());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_FALSE(scene.tip->activeSelf());
}

// ---- Failures ---------------------------------------------------------------------------------

TEST_F(ReadyGameLoadTest, AModuleWithoutTheEntryTypeEmptiesTheHooksHidesRepairAndAsksRepairOrQuit) {
    PackInApp({}, Scrambled(ReadBytes(NO_ENTRY_GAME_MODULE)));
    // The repair button is switched on first, so that finding it hidden afterwards is the work of
    // the load.
    ReachGameLoad([&] { scene.fixClient->gameObject()->SetActive(true); });
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Load-ThirdParty-dll tpPos=0 tpSize=0",
                                                  "Assembly Game GameManager Is Null!"}));
    EXPECT_FALSE(static_cast<bool>(UIRoot::getShader()));
    EXPECT_FALSE(static_cast<bool>(UIButton::scaleTweenButtonFunction()));
    EXPECT_FALSE(Shown(scene.fixClient));
    EXPECT_TRUE(RepairTipShown());
    // The module itself did load.
    EXPECT_NE(ready::assemblySize(), 0);
}

TEST_F(ReadyGameLoadTest, TheRepairTipsButtonsRepairOrQuit) {
    ReachGameLoad();  // nothing packed: "tp1.bin" is found nowhere
    ASSERT_TRUE(RepairTipShown());
    UICamera::Click(scene.no->gameObject());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_FALSE(scene.tip->activeSelf());
}

struct FailureRow {
    // The name also becomes the test's name, and the test body compares it with "the entry fails"
    // to know when the probe must have been called. Renaming that row means changing the
    // comparison too.
    const char* name;
    // Places the files (and any process state of an earlier load) before the launcher starts.
    std::function<void(ReadyGameLoadTest&)> arrange;
    // The error lines, exactly; an entry ending in "*" matches by its prefix.
    std::vector<std::string> errors;
    // True for the rows in which a module was loaded and its entry was looked up or called.
    // Failures before that point leave the hooks set.
    bool hooksEmptied;
};

// GoogleTest finds this overload and prints the row's name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class ReadyGameLoadFailureTest : public ReadyGameLoadTest, public testing::WithParamInterface<FailureRow> {
public:
    using ReadyGameLoadTest::PackInApp;
};

TEST_P(ReadyGameLoadFailureTest, LogsItsLineAndAsksRepairOrQuit) {
    const FailureRow& row = GetParam();
    // Files and statics have to be in place before the launcher starts, since the road can reach
    // the load by itself.
    row.arrange(*this);
    ReachGameLoad();
    const std::vector<std::string> errors = Errors();
    // The loop below indexes both lists by one counter, so unequal lengths must end the test here.
    ASSERT_EQ(errors.size(), row.errors.size()) << testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) {
        const std::string& want = row.errors[i];
        // The star is for lines whose tail comes from the loader or the exception and is not fixed
        // by the test.
        if (!want.empty() && want.back() == '*') {
            EXPECT_EQ(errors[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << errors[i];
        } else {
            EXPECT_EQ(errors[i], want);
        }
    }
    EXPECT_TRUE(RepairTipShown());
    EXPECT_EQ(static_cast<bool>(UIRoot::getShader()), !row.hooksEmptied);
    EXPECT_EQ(Probe().calls, row.name == std::string("the entry fails") ? 1 : 0);
    EXPECT_EQ(SampleLastCall(), "");
}

// The text is scrambled before it is packed, so after unscrambling the loader sees exactly these
// bytes and rejects them.
const Bytes kNotAModule = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'u', 'l', 'e'};

// A non-zero `assemblySize` is what makes an arrival a later one. The row that sets it to 4096
// therefore gets the "ReLogin" line and no metadata line, although no "tp1.bin" exists either. The
// rows with an empty "tp1.bin" on a first arrival log the reader's line first and their own
// failure second.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadyGameLoadFailureTest,
    testing::Values(FailureRow{"metadata found nowhere",
                               [](ReadyGameLoadTest&) {},
                               {"Assembly ThirdParty bytes Is Null!"},
                               false},
                    FailureRow{"module found nowhere",
                               [](ReadyGameLoadTest& t) { t.WriteStreamingAsset(kTp1, ""); },
                               {"Load-ThirdParty-dll tpPos=0 tpSize=0", "Assembly Game bytes Is Null!"},
                               false},
                    FailureRow{"module found nowhere on a later arrival",
                               [](ReadyGameLoadTest&) { ready::assemblySize() = 4096; },
                               {"ReLogin Assembly Game bytes Is Null!"},
                               false},
                    FailureRow{"bytes that do not load",
                               [](ReadyGameLoadTest& t) { t.PackInApp({}, Scrambled(kNotAModule)); },
                               {"Load-ThirdParty-dll tpPos=0 tpSize=0",
                                "Assembly Game Load Fail: BadImageFormatException: *"},
                               false},
                    FailureRow{"no loaded game module on a later arrival",
                               [](ReadyGameLoadTest& t) {
                                   t.PackInApp({}, PackedSampleGame());
                                   // Size and MD5 are set as if this very module had been loaded
                                   // before, so the file counts as unchanged. No module is in the
                                   // process, though, and the load fails when it looks for the
                                   // loaded one.
                                   ready::assemblySize() = static_cast<int>(PackedSampleGame().size());
                                   ready::assemblyMD5() = Crypto::Md5::Hex(ReadBytes(GAME_MODULE_FILE));
                               },
                               {"Assembly Game Is Null!"},
                               false},
                    FailureRow{"an entry of another signature",
                               [](ReadyGameLoadTest& t) {
                                   t.PackInApp({}, Scrambled(ReadBytes(WRONG_SIGNATURE_GAME_MODULE)));
                               },
                               {"Load-ThirdParty-dll tpPos=0 tpSize=0",
                                "Assembly Game GameManager.CreateNew(int, int, string, string) Is Null!"},
                               true},
                    FailureRow{"the entry fails",
                               [](ReadyGameLoadTest& t) {
                                   // The fixture's constructor has already reset the record by
                                   // now, so this text is still there when the entry is called.
                                   Probe().failWith = "no\nsaves";
                                   t.PackInApp({}, PackedProbeGame());
                               },
                               {"Load-ThirdParty-dll tpPos=0 tpSize=0",
                                "Assembly Game CreateNew Fail: TargetInvocationException: CreateNew threw *"},
                               true}),
    [](const testing::TestParamInfo<FailureRow>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            // GoogleTest allows letters, digits and underscores in these names, so "bytes that do
            // not load" becomes "bytes_that_do_not_load". The cast is needed because `isalnum` is
            // undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST_F(ReadyGameLoadTest, TheEntrysErrorTextIsEscapedInTheLogLine) {
    Probe().failWith = "no\nsaves";
    PackInApp({}, PackedProbeGame());
    ReachGameLoad();
    const std::vector<std::string> errors = Errors();
    // The second line is read below, so the count is asserted first.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].find('\n'), std::string::npos) << errors[1];
    // The log line holds a backslash and the letter n in place of the line break, which keeps the
    // error on one line.
    EXPECT_NE(errors[1].find("no\\nsaves"), std::string::npos) << errors[1];
    // The size is recorded even though the entry failed, because the module itself had loaded by
    // then.
    EXPECT_EQ(ready::assemblySize(), static_cast<int>(ReadBytes(PROBE_GAME_MODULE).size()));
}

// ---- The check of the version folder's files ------------------------------------------------

struct CheckRow {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores,
    // unlike the names in FailureRow.
    const char* name;
    std::function<void(ReadyGameLoadTest&, const Bytes& eg1)> arrange;
    // The error lines, exactly; the game starts exactly when the last is the block reader's.
    std::vector<std::string> errors;
};

void PrintTo(const CheckRow& row, std::ostream* os) { *os << row.name; }

class ReadyGameLoadCheckTest : public ReadyGameLoadTest, public testing::WithParamInterface<CheckRow> {
public:
    using ReadyGameLoadTest::KeepManifest;
    using ReadyGameLoadTest::PackInVersionFolder;
};

TEST_P(ReadyGameLoadCheckTest, OnlyFilesAVerifiedManifestVouchesForAreLoaded) {
    const CheckRow& row = GetParam();
    // The app's own copies stand behind the folder: a refused file must not fall back to them.
    PackInApp({}, PackedSampleGame());
    row.arrange(*this, PackedSampleGame());
    ReachGameLoad();
    EXPECT_EQ(Errors(), row.errors);
    if (row.errors.back().rfind("Load-ThirdParty-dll", 0) == 0) {
        EXPECT_NE(SampleLastCall().find(";calls=1"), std::string::npos) << SampleLastCall();
        EXPECT_FALSE(scene.tip->activeSelf());
    } else {
        EXPECT_EQ(SampleLastCall(), "");
        EXPECT_EQ(ready::assemblySize(), 0);
        // A refused file asks the repair question at once, not the update failure's retry.
        EXPECT_TRUE(FixClientQuestionShown()) << scene.lblTip->text();
    }
}

const char kRefusedPrefix[] = "Game file \"android/clr/eg1.bin\" refused: ";
// The line an empty "tp1.bin" gives. Where it appears, the metadata passed the check and was read.
const char kNoStop[] = "Load-ThirdParty-dll tpPos=0 tpSize=0";

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadyGameLoadCheckTest,
    testing::Values(
        CheckRow{"listed_and_matching",
                 [](ReadyGameLoadTest& t, const Bytes& eg1) {
                     static_cast<ReadyGameLoadCheckTest&>(t).PackInVersionFolder({{kTp1, {}}, {kEg1, eg1}});
                 },
                 {kNoStop}},
        CheckRow{"not_listed",
                 [](ReadyGameLoadTest& t, const Bytes& eg1) {
                     auto& c = static_cast<ReadyGameLoadCheckTest&>(t);
                     c.PackInVersionFolder({{kTp1, {}}});
                     c.WritePersistent(std::string("Version/") + kEg1, AsText(eg1));
                 },
                 {kNoStop, std::string(kRefusedPrefix) + "no verified manifest lists it"}},
        CheckRow{"hash_differs",
                 [](ReadyGameLoadTest& t, const Bytes& eg1) {
                     auto& c = static_cast<ReadyGameLoadCheckTest&>(t);
                     c.PackInVersionFolder({{kTp1, {}}, {kEg1, eg1}});
                     Bytes changed = eg1;
                     changed[100] ^= 0x01;
                     c.WritePersistent(std::string("Version/") + kEg1, AsText(changed));
                 },
                 {kNoStop, std::string(kRefusedPrefix) + "its size or hash differs from the manifest"}},
        CheckRow{"signature_broken",
                 [](ReadyGameLoadTest& t, const Bytes& eg1) {
                     auto& c = static_cast<ReadyGameLoadCheckTest&>(t);
                     c.PackInVersionFolder({{kTp1, {}}});
                     c.WritePersistent(std::string("Version/") + kEg1, AsText(eg1));
                     const std::string manifest =
                         nlohmann::json{
                             {"resourceVersion", 1006},
                             {"files",
                              {{{"name", kEg1}, {"size", eg1.size()}, {"sha256", Crypto::Sha256::Hex(eg1)}}}}}
                             .dump();
                     c.KeepManifest(1006, manifest, /*breakSignature=*/true);
                 },
                 {kNoStop, std::string(kRefusedPrefix) + "no verified manifest lists it"}},
        CheckRow{"no_key",
                 [](ReadyGameLoadTest& t, const Bytes& eg1) {
                     static_cast<ReadyGameLoadCheckTest&>(t).PackInVersionFolder({{kTp1, {}}, {kEg1, eg1}});
                     ReadyGameLoadTest::UseKey("");
                 },
                 // The metadata is the first file read, and the first refused.
                 {"Game file \"android/clr/tp1.bin\" refused: no package key is set"}}),
    [](const testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

TEST_F(ReadyGameLoadTest, AFlippedByteInTheInstalledModuleAsksTheRepairQuestionWhoseButtonsDoWhatTheySay) {
    PackInApp({}, PackedSampleGame());
    const Bytes eg1 = PackedSampleGame();
    PackInVersionFolder({{kTp1, {}}, {kEg1, eg1}});
    Bytes changed = eg1;
    changed[changed.size() / 3] ^= 0x01;
    WritePersistent(std::string("Version/") + kEg1, AsText(changed));
    ReachGameLoad();
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  kNoStop, std::string(kRefusedPrefix) + "its size or hash differs from the manifest"}));
    ASSERT_TRUE(FixClientQuestionShown()) << scene.lblTip->text();
    EXPECT_EQ(scene.lblTip->text(), "Repair removes the downloads. Repair now?");

    // "Cancel" closes the question and keeps everything.
    UICamera::Click(scene.no->gameObject());
    EXPECT_FALSE(scene.tip->activeSelf());
    RunFor(0.5, 0.05);
    EXPECT_TRUE(std::filesystem::exists(persistentDataPath / "Version" / kEg1));
    EXPECT_FALSE(Engine::Application::IsQuitRequested());

    // "OK" repairs: the version folder goes, then the app quits.
    launcher().OnFixClient();
    ASSERT_TRUE(FixClientQuestionShown());
    UICamera::Click(scene.yes->gameObject());
    RunFor(0.5, 0.05);
    EXPECT_FALSE(std::filesystem::exists(persistentDataPath / "Version"));
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_EQ(SampleLastCall(), "");
}

// ---- The game's own reads ---------------------------------------------------------------------

TEST_F(ReadyGameLoadTest, ReadFileAllBytesKeepsEveryPathInsideItsFolder) {
    WritePersistent("Version/data/a.txt", "folder");
    WritePersistent("data/root.txt", "root");
    WriteStreamingAsset("data/b.txt", "packed");
    WritePersistent("outside.txt", "secret");
    // The link lies inside the version folder but leads to a file outside it, so checking the
    // path's text alone would let it through.
    std::filesystem::create_symlink(persistentDataPath / "outside.txt",
                                    persistentDataPath / "Version/data/link.txt");
    WriteStreamingAsset("data/link.txt", "packed link");
    utilInterface->SetFile("data/c.txt", Bytes{'j'});
    StartLauncher();
    ready& r = launcher();
    struct Case {
        std::string path;
        bool root;
        std::optional<std::string> read;
    };
    // With `root` set, the path is looked up in the persistent folder itself, otherwise in its
    // "Version" folder and then in the packed files and the Java side. The second "data/root.txt"
    // row shows that a miss does not fall back to the persistent folder.
    const std::vector<Case> cases = {
        {"data/a.txt", false, "folder"},
        {"data/root.txt", true, "root"},
        {"data/root.txt", false, std::nullopt},
        {"data/b.txt", false, "packed"},
        {"data/c.txt", false, "j"},
        // A link in the version folder is not followed: the packed file answers.
        {"data/link.txt", false, "packed link"},
        {"../outside.txt", false, std::nullopt},
        {"/etc/hostname", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<Bytes> bytes = r.ReadFileAllBytes(c.path, c.root);
        // The optional is kept in the comparison, so a file that was not found differs from one
        // that was read as empty.
        EXPECT_EQ(bytes ? std::optional<std::string>(AsText(*bytes)) : std::nullopt, c.read);
    }
    // Refused paths never reach the Java side.
    for (const auto& call : utilInterface->CallsTo("LoadFile")) {
        EXPECT_NE(call.TextArg(0), "../outside.txt");
        EXPECT_NE(call.TextArg(0), "/etc/hostname");
    }
    EXPECT_EQ(log.Count(Engine::LogType::Warning, "ReadFileAllBytes refused path \"../outside.txt\""), 1);
}

TEST_F(ReadyGameLoadTest, GameDataPathsJoinTheStreamingAssetsPath) {
    StartLauncher();
    // The settings change after the launcher has started, so the expected addresses also show that
    // the path is not fixed at the start.
    settings.streamingAssetsPath = "https://cdn.example/assets";
    ApplySettings();
    EXPECT_EQ(launcher().GetGameDataPath("android/clr/eg1.bin"),
              "https://cdn.example/assets/android/clr/eg1.bin");
    // A path that begins with a slash is returned as it is, with nothing joined in front.
    EXPECT_EQ(launcher().GetGameDataPath("/abs/eg1.bin"), "/abs/eg1.bin");
    EXPECT_EQ(launcher().GetGameDataPathWithRandomParam("a.bin"),
              "https://cdn.example/assets/a.bin" + launcher().GetRandomParam());
}

// ---- The web player ---------------------------------------------------------------------------

class ReadyGameLoadWebTest : public ReadyGameLoadTest {
protected:
    ReadyGameLoadWebTest() {
        // The certificates come first, because both the client's settings and the server are built
        // from them. Pointing the client at this CA file lets it accept the test server's
        // certificate.
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        Net::NetSettings net;
        net.caBundlePath = certificates.caFile.string();
        Net::NetSettings::Set(net);
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
    }
    void TearDown() override {
        // The launcher side is taken down while the server still runs, so a request that is still
        // open does not lose its server first.
        ReadyGameLoadTest::TearDown();
        server.reset();
    }

    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
};

TEST_F(ReadyGameLoadWebTest, TheWebPlayerFetchesBothFilesAndRetriesOnThePlayersWord) {
    using TestSupport::TestRoute;
    const std::string tp1 = "/assets/android/clr/tp1.bin";
    const std::string eg1 = "/assets/android/clr/eg1.bin";
    server->SetRoute(tp1, TestRoute::Answer(200, AsText(PackedSampleMetadata())));
    // Both stacks fail the first try of the module; the second try, on the player's word, serves it.
    server->SetRouteSequence(eg1, {TestRoute::Answer(500), TestRoute::Answer(503),
                                   TestRoute::Answer(200, AsText(PackedSampleGame()))});
    // The web player has no packed-file reader: its files are fetched from the streaming-assets URL.
    ReadyTestPeer::StreamingAssetsInit() = {};
    settings.platform = Engine::RuntimePlatform::WebGLPlayer;
    settings.streamingAssetsPath = server->Url("/assets");
    ApplySettings();
    ReachGameLoad();
    // The fetches are still under way when ReachGameLoad returns, so the test steps on until the
    // tip shows the failure.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
    EXPECT_EQ(server->Hits(tp1), 1);
    EXPECT_EQ(server->Hits(eg1), 2);
    EXPECT_EQ(scene.lblTip->text(), "Load failed");
    // The unit stays while the player is being asked and is gone once the second try has
    // succeeded.
    EXPECT_TRUE(ReadyGameLoadPeer(launcher()).HasPreLoadUnit());
    UICamera::Click(scene.confirm->gameObject());
    // The game's own record marks the end of the second try, since it fills only after download,
    // load and entry call are done.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return !SampleLastCall().empty(); }));
    EXPECT_EQ(server->Hits(eg1), 3);
    EXPECT_FALSE(ReadyGameLoadPeer(launcher()).HasPreLoadUnit());
    EXPECT_FALSE(HotUpdate::RuntimeApi::LoadedMetadataAssemblies().empty());
    // The two failed answers end in a single error line, logged for the module's address. Neither
    // the metadata nor the second try adds one.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"RetryHttpGet Fail " + server->Url(eg1)}));
    EXPECT_FALSE(scene.tip->activeSelf());
}

}  // namespace
