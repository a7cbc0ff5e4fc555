// The settings file: every setting that is missing or malformed stops the host with its own
// line, and a good file is read with its paths taken from the file's folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "Host/HostSettingsReader.h"
#include "Host/HostSetup.h"
#include "Host/SettingsError.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Net/NetSettings.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "tests/Host/HostFolder.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Json = nlohmann::ordered_json;
using TestSupport::HostFolder;

// The message of reading the folder's settings, or "" when they were read.
std::string ReadProblem(const HostFolder& folder) {
    // Writes the document as it stands in memory, so each call reads the test's latest changes.
    // Only a SettingsError is turned into a message; another exception would escape and fail the
    // test.
    std::filesystem::path file = folder.WriteSettings();
    try {
        Host::HostSettingsReader::Read(file);
    } catch (const Host::SettingsError& e) {
        std::string prefix = "launcher-host: " + file.string() + ": ";
        std::string line = e.what();
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // line begins with the prefix. The check is an EXPECT because a fatal ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        // Leaves just the part after the file name: a line ending in `settings.json: "app" is
        // missing` gives `"app" is missing`. The min keeps substr from throwing when the line is
        // shorter than the prefix.
        return line.substr(std::min(prefix.size(), line.size()));
    }
    return "";
}

// One row of the table below: a label for failure messages, an edit made in place on good
// settings, and the expected message without its program and file prefix.
struct SettingCase {
    const char* name;
    std::function<void(Json&)> change;
    const char* line;
};

class HostSettingsReaderTest : public TestSupport::EngineTestBase {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own directory
    // and the default settings.
    HostFolder folder;
};

TEST_F(HostSettingsReaderTest, EachMissingOrMalformedSettingGivesItsLine) {
    // Reading stops at the first problem it throws, so a row must spoil the document in a way that
    // leads to its own line. A dotted path in a line leads to the value, and array positions in it
    // count from 0.
    const SettingCase cases[] = {
        {"app missing", [](Json& s) { s.erase("app"); }, R"("app" is missing)"},
        {"app not an object", [](Json& s) { s["app"] = Json::array(); }, R"("app" must be an object)"},
        {"version missing", [](Json& s) { s["app"].erase("version"); }, R"("app.version" is missing)"},
        {"version a number", [](Json& s) { s["app"]["version"] = 1.2; }, R"("app.version" must be a string)"},
        {"version not dotted", [](Json& s) { s["app"]["version"] = "1.2.x"; },
         R"("app.version" must be a dotted version)"},
        {"platform a text", [](Json& s) { s["app"]["platform"] = "700"; },
         R"("app.platform" must be an integer)"},
        {"platform a fraction", [](Json& s) { s["app"]["platform"] = 700.5; },
         R"("app.platform" must be an integer)"},
        {"platform zero", [](Json& s) { s["app"]["platform"] = 0; },
         R"("app.platform" must be from 1 to 2147483647)"},
        {"platform too big", [](Json& s) { s["app"]["platform"] = 4294967296u; },
         R"("app.platform" must be from 1 to 2147483647)"},
        {"language unknown", [](Json& s) { s["app"]["language"] = "Klingon"; },
         R"("app.language" must name a system language ("English", "ChineseSimplified", ...))"},
        {"reachability unknown", [](Json& s) { s["app"]["reachability"] = "5g"; },
         R"("app.reachability" must be "wifi", "carrier" or "none")"},
        {"screen missing", [](Json& s) { s["app"].erase("screen"); }, R"("app.screen" is missing)"},
        {"screen width negative", [](Json& s) { s["app"]["screen"]["width"] = -1; },
         R"("app.screen.width" must be from 1 to 16384)"},
        {"screen height missing", [](Json& s) { s["app"]["screen"].erase("height"); },
         R"("app.screen.height" is missing)"},
        {"device model a number", [](Json& s) { s["app"]["deviceModel"] = 3; },
         R"("app.deviceModel" must be a string)"},
        {"folders missing", [](Json& s) { s.erase("folders"); }, R"("folders" is missing)"},
        {"persistent data empty", [](Json& s) { s["folders"]["persistentData"] = ""; },
         R"("folders.persistentData" must not be empty)"},
        {"streaming assets absent", [](Json& s) { s["folders"]["streamingAssets"] = "nowhere"; },
         R"("folders.streamingAssets" must name an existing folder or zip archive)"},
        {"resources absent", [](Json& s) { s["folders"]["resources"] = "nowhere"; },
         R"("folders.resources" must name an existing folder)"},
        {"resources a file", [](Json& s) { s["folders"]["resources"] = "ca.pem"; },
         R"("folders.resources" must name an existing folder)"},
        {"images a number", [](Json& s) { s["folders"]["images"] = 1; },
         R"("folders.images" must be a string)"},
        {"load-file folder absent", [](Json& s) { s["folders"]["loadFile"] = "nowhere"; },
         R"("folders.loadFile" must name an existing folder)"},
        {"urls missing", [](Json& s) { s.erase("urls"); }, R"("urls" is missing)"},
        {"conf URL missing", [](Json& s) { s["urls"].erase("conf"); }, R"("urls.conf" is missing)"},
        {"conf channel URL not web", [](Json& s) { s["urls"]["confChannel"] = "ftp://cfg.example/{0}{1}"; },
         R"("urls.confChannel" must be an http or https URL)"},
        {"update URL with a space", [](Json& s) { s["urls"]["update"] = "https://cdn.example/R es"; },
         R"("urls.update" must be an http or https URL)"},
        {"CA bundle absent", [](Json& s) { s["caBundle"] = "missing.pem"; },
         R"("caBundle" must name an existing file)"},
        {"CA bundle a folder", [](Json& s) { s["caBundle"] = "resources"; },
         R"("caBundle" must name an existing file)"},
        {"cipher missing", [](Json& s) { s.erase("cipher"); }, R"("cipher" is missing)"},
        {"cipher key short", [](Json& s) { s["cipher"]["key"] = "0123456789"; },
         R"("cipher.key" must be 16, 24 or 32 bytes long)"},
        {"cipher IV long", [](Json& s) { s["cipher"]["iv"] = "0123456789abcdef0"; },
         R"("cipher.iv" must be 16 bytes long)"},
        {"cipher IV missing", [](Json& s) { s["cipher"].erase("iv"); }, R"("cipher.iv" is missing)"},
        {"package key not Base64", [](Json& s) { s["packagePublicKey"] = "not base64!"; },
         R"("packagePublicKey" must be the Base64 text of 32 bytes)"},
        {"package key of 31 bytes",
         [](Json& s) { s["packagePublicKey"] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="; },
         R"("packagePublicKey" must be the Base64 text of 32 bytes)"},
        {"scrambler not an object", [](Json& s) { s["scrambler"] = 5; }, R"("scrambler" must be an object)"},
        {"scrambler head key too big",
         [](Json& s) {
             // 256 is one above the largest value allowed. The windows are absent here too, yet
             // the headKey line is expected, so the range check has to come before the windows are
             // asked for.
             s["scrambler"] = {{"headKey", 256}, {"key", 1}, {"keyBoundary", 1}, {"headEnd", 64}};
         },
         R"("scrambler.headKey" must be from 0 to 255)"},
        {"scrambler windows missing",
         [](Json& s) {
             // With headKey back in range, the reading gets as far as the windows. The scrambler
             // as a whole may be left out, as the default settings do, but once present it needs
             // them.
             s["scrambler"] = {{"headKey", 1}, {"key", 1}, {"keyBoundary", 1}, {"headEnd", 64}};
         },
         R"("scrambler.windows" is missing)"},
        {"scrambler two windows",
         [](Json& s) {
             // Both windows are well formed, so only their count is wrong. The inner braces become
             // JSON arrays because their elements are not pairs that begin with a string.
             s["scrambler"] = {{"headKey", 1},
                               {"key", 1},
                               {"keyBoundary", 1},
                               {"headEnd", 64},
                               {"windows", {{64, 128, 3, 1}, {128, 256, 3, 1}}}};
         },
         R"("scrambler.windows" must be an array of 3 windows)"},
        {"scrambler window of three",
         [](Json& s) {
             // The middle window has lost its remainder. Counting from 0, it is reported as
             // windows.1, and the complete windows around it show that the position is worked out
             // and not fixed.
             s["scrambler"] = {{"headKey", 1},
                               {"key", 1},
                               {"keyBoundary", 1},
                               {"headEnd", 64},
                               {"windows", {{64, 128, 3, 1}, {128, 256, 3}, {256, 512, 3, 1}}}};
         },
         R"("scrambler.windows.1" must be [begin, end, modulus, remainder])"},
        {"scrambler window value negative",
         [](Json& s) {
             // The path gives the window first and then the value within it: 2.2 is the third
             // window's third number, the modulus of -3.
             s["scrambler"] = {{"headKey", 1},
                               {"key", 1},
                               {"keyBoundary", 1},
                               {"headEnd", 64},
                               {"windows", {{64, 128, 3, 1}, {128, 256, 3, 1}, {256, 512, -3, 1}}}};
         },
         R"("scrambler.windows.2.2" must be from 0 to 2147483647)"},
        {"scrambler windows out of order",
         [](Json& s) {
             // Both rules in the line are broken: the second window begins at 100, before the
             // first ends at 128, and the third has remainder 3 with modulus 3, where the
             // remainder must be smaller.
             s["scrambler"] = {{"headKey", 1},
                               {"key", 1},
                               {"keyBoundary", 1},
                               {"headEnd", 64},
                               {"windows", {{64, 128, 3, 1}, {100, 256, 3, 1}, {256, 512, 3, 3}}}};
         },
         R"("scrambler.windows" must follow each other in order, each modulus above its remainder)"},
        {"time zone missing", [](Json& s) { s.erase("timeZone"); }, R"("timeZone" is missing)"},
        {"time zone empty", [](Json& s) { s["timeZone"] = ""; }, R"("timeZone" must not be empty)"},
        {"culture unknown", [](Json& s) { s["culture"] = "xx-XX"; },
         R"("culture" must name a known culture ("zh-CN", "en-US", ...))"},
        {"java missing", [](Json& s) { s.erase("java"); }, R"("java" is missing)"},
        {"java distro missing", [](Json& s) { s["java"].erase("distro"); }, R"("java.distro" is missing)"},
        {"java features not a list", [](Json& s) { s["java"]["features"] = "QUIT"; },
         R"("java.features" must be an array of feature names)"},
        {"java feature unknown",
         [](Json& s) {
             // QUIT is a known feature and passes, so the line has to point at position 1, not at
             // the list as a whole.
             s["java"]["features"] = {"QUIT", "FLY"};
         },
         R"("java.features.1" must name a feature ("UPDATE_GAME", "QUIT", ...))"},
        {"java feature a number", [](Json& s) { s["java"]["features"] = {1}; },
         R"("java.features.0" must be a string)"},
    };
    // A full copy, needed because the edits work directly on the folder's document.
    const Json good = folder.settings;
    for (const SettingCase& c : cases) {
        // Adds the row's label to any failure reported inside this pass of the loop, which
        // otherwise would show only the shared line of code.
        SCOPED_TRACE(c.name);
        // Without this reset, a row would inherit the damage of the rows before it and could
        // report their problem instead of its own.
        folder.settings = good;
        c.change(folder.settings);
        // A change that the reader accepts gives "" and so fails here as well, since no row
        // expects an empty line.
        EXPECT_EQ(ReadProblem(folder), c.line);
    }
    // The counter-check: the unchanged settings must read without a problem, or the lines above
    // might come from the starting document and not from the edits.
    folder.settings = good;
    EXPECT_EQ(ReadProblem(folder), "");
}

TEST_F(HostSettingsReaderTest, AFileThatIsNoSettingsDocumentGivesItsLine) {
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"not JSON", "{\"app\": ", "is not JSON (syntax error at byte 9)"},
        {"an array", "[1, 2]", "must hold a JSON object"},
        {"nested too deep", std::string(40, '[') + std::string(40, ']'), "is nested deeper than 16 levels"},
    };
    std::filesystem::path file = folder.root / "settings.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("settings.json", c.text);
        try {
            Host::HostSettingsReader::Read(file);
            ADD_FAILURE() << "read";
        } catch (const Host::SettingsError& e) {
            EXPECT_EQ(std::string(e.what()), "launcher-host: " + file.string() + ": " + c.line);
        }
    }
    try {
        Host::HostSettingsReader::Read(folder.root / "absent.json");
        ADD_FAILURE() << "read";
    } catch (const Host::SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), "launcher-host: " + (folder.root / "absent.json").string() +
                                             ": does not exist (No such file or directory)");
    }
}

TEST_F(HostSettingsReaderTest, AFolderAMissingFileAndAnUnreadableOneEachSaySo) {
    std::filesystem::create_directories(folder.root / "conf.d");
    std::filesystem::create_symlink("loop.json", folder.root / "loop.json");
    struct Case {
        std::string name;
        std::filesystem::path file;
        std::string problem;
    };
    std::vector<Case> cases = {
        {"a folder", folder.root / "conf.d", "is a folder, not a settings file"},
        {"a missing file", folder.root / "absent.json", "does not exist (No such file or directory)"},
        {"a link to itself", folder.root / "loop.json", "cannot be read (Too many levels of symbolic links)"},
    };
    if (::geteuid() != 0) {
        folder.WriteFile("locked.json", "{}");
        std::filesystem::permissions(folder.root / "locked.json", std::filesystem::perms::none);
        cases.push_back({"a file without read permission", folder.root / "locked.json",
                         "cannot be read (Permission denied)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Host::HostSettingsReader::Read(c.file);
            ADD_FAILURE() << "read";
        } catch (const Host::SettingsError& e) {
            EXPECT_EQ(std::string(e.what()), "launcher-host: " + c.file.string() + ": " + c.problem);
        }
    }
}

TEST_F(HostSettingsReaderTest, UnknownMembersAreNamedInOneWarningLine) {
    std::filesystem::path file = folder.WriteSettings();
    std::optional<std::string> warning;
    Host::HostSettingsReader::Read(file, &warning);
    EXPECT_FALSE(warning) << *warning;

    folder.settings["app"]["plaform"] = 700;
    folder.settings["urls"]["cfg"] = "https://cfg.example.com";
    folder.settings["extra"] = {{"nested", 1}};
    folder.settings["app"]["screen"]["depth"] = 24;
    file = folder.WriteSettings();
    Host::HostSettingsReader::Read(file, &warning);
    ASSERT_TRUE(warning);
    EXPECT_EQ(*warning, "launcher-host: " + file.string() +
                            ": unknown settings, ignored: \"app.plaform\", \"app.screen.depth\", \"extra\", \"urls.cfg\"");
}

TEST_F(HostSettingsReaderTest, NoLineQuotesAValueOfTheFile) {
    // A malformed secret is named, never shown.
    folder.settings["cipher"]["key"] = "secret-key-value!";
    // The key set above has 17 characters, one more than the shortest accepted length, so it is
    // refused for its length.
    std::string line = ReadProblem(folder);
    EXPECT_EQ(line, R"("cipher.key" must be 16, 24 or 32 bytes long)");
    EXPECT_EQ(line.find("secret-key-value!"), std::string::npos);
    // The key is made good again so that the package key is the only problem left; otherwise the
    // cipher line could be thrown first and the second half would test nothing new.
    folder.settings["cipher"]["key"] = "0123456789abcdef";
    // Well-formed Base64 of the wrong size: 24 characters without padding carry 18 bytes, not 32.
    folder.settings["packagePublicKey"] = "c2VjcmV0LXBhY2thZ2Uta2V5";
    line = ReadProblem(folder);
    EXPECT_EQ(line.find("c2VjcmV0LXBhY2thZ2Uta2V5"), std::string::npos) << line;
}

TEST_F(HostSettingsReaderTest, AGoodFileIsReadWithItsPathsFromItsFolder) {
    // The values set here differ from the folder's defaults of 100, wifi and English, so the
    // checks below show that the file's own values come through.
    folder.settings["app"]["platform"] = 700;
    folder.settings["app"]["reachability"] = "carrier";
    folder.settings["app"]["language"] = "ChineseSimplified";
    folder.settings["app"]["deviceModel"] = "Test Desk";
    // The file is empty; writing it serves to create the images folder, since WriteFile makes
    // missing parent folders.
    folder.WriteFile("images/logo.png", "");
    folder.settings["folders"]["images"] = "images";
    // An absolute path must come back unchanged, not joined to the settings file's folder as the
    // relative ones are.
    folder.settings["folders"]["loadFile"] = "/";
    // A set that keeps the window rules: each window may begin exactly where the one before ends
    // (8 to 16, 16 to 32, 32 to 64), and each remainder is below its modulus.
    folder.settings["scrambler"] = {{"headKey", 1},
                                    {"key", 2},
                                    {"keyBoundary", 100},
                                    {"headEnd", 8},
                                    {"windows", {{8, 16, 3, 1}, {16, 32, 5, 2}, {32, 64, 7, 3}}}};
    // The path passed in lies in the test folder, and the relative names below are expected under
    // that folder, not under the test program's working directory.
    Host::HostSettings settings = Host::HostSettingsReader::Read(folder.WriteSettings());

    EXPECT_EQ(settings.app.version, "1.2.3");
    // The number from the file is kept as platformCode, while the engine's platform is a separate
    // value, LinuxPlayer here.
    EXPECT_EQ(settings.platformCode, 700);
    EXPECT_EQ(settings.app.platform, Engine::RuntimePlatform::LinuxPlayer);
    // Words in the file become engine enum values; "carrier" in turn becomes
    // ReachableViaCarrierDataNetwork.
    EXPECT_EQ(settings.app.systemLanguage, Engine::SystemLanguage::ChineseSimplified);
    EXPECT_EQ(settings.app.internetReachability, Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(settings.app.deviceModel, "Test Desk");
    EXPECT_EQ(settings.app.screenWidth, 1280);
    EXPECT_EQ(settings.app.screenHeight, 720);
    // The persistent-data folder did not exist: it was made.
    EXPECT_EQ(settings.app.persistentDataPath, (folder.root / "data").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder.root / "data"));
    EXPECT_EQ(settings.app.streamingAssetsPath, (folder.root / "streaming").string());
    EXPECT_EQ(settings.app.resourcesPath, (folder.root / "resources").string());
    EXPECT_EQ(settings.imagesFolder, (folder.root / "images").string());
    EXPECT_EQ(settings.loadFileFolder, "/");
    EXPECT_EQ(settings.caBundle, (folder.root / "ca.pem").string());
    // The {0} and {1} placeholders must survive reading, as the URLs are stored as patterns and
    // not yet filled in.
    EXPECT_EQ(settings.confUrl, "https://127.0.0.1:1/clientCfg/{0}");
    EXPECT_EQ(settings.confChannelUrl, "https://127.0.0.1:1/clientCfg/{0}{1}");
    EXPECT_EQ(settings.updateUrl, "https://127.0.0.1:1/Res");
    EXPECT_EQ(settings.cipherKey, "0123456789abcdef");
    EXPECT_EQ(settings.cipherIv, "fedcba9876543210");
    EXPECT_EQ(settings.scrambler.headKey, 1);
    EXPECT_EQ(settings.scrambler.key, 2);
    EXPECT_EQ(settings.scrambler.keyBoundary, 100u);
    EXPECT_EQ(settings.scrambler.headEnd, 8u);
    // Index 2 is the window {32, 64, 7, 3}; its third number is the modulus and its fourth the
    // remainder.
    EXPECT_EQ(settings.scrambler.windows[2].modulus, 7u);
    EXPECT_EQ(settings.scrambler.windows[2].remainder, 3u);
    EXPECT_EQ(settings.timeZone, "Asia/Shanghai");
    EXPECT_EQ(settings.culture, "zh-CN");
    EXPECT_EQ(settings.javaChannel, "main");
    EXPECT_EQ(settings.javaVariant, "standard");
    EXPECT_EQ(settings.javaDistro, "huawei");
    EXPECT_EQ(settings.javaFeatures, std::vector<std::string>{"QUIT"});
}

TEST_F(HostSettingsReaderTest, ApplyingHandsEachSettingToItsKeeper) {
    Host::HostSettings settings = Host::HostSettingsReader::Read(folder.WriteSettings());
    Host::HostSetup::Apply(settings, "settings.json");

    EXPECT_EQ(Engine::Application::version(), "1.2.3");
    EXPECT_EQ(Engine::Application::persistentDataPath(), (folder.root / "data").string());
    EXPECT_EQ(LauncherSettings::Current().confUrl, "https://127.0.0.1:1/clientCfg/{0}");
    EXPECT_EQ(LauncherSettings::Current().confChannelUrl, "https://127.0.0.1:1/clientCfg/{0}{1}");
    EXPECT_EQ(LauncherSettings::Current().updateUrl, "https://127.0.0.1:1/Res");
    EXPECT_EQ(Net::NetSettings::Current().caBundlePath, (folder.root / "ca.pem").string());
    EXPECT_EQ(ThirdParty::CipherSettings::Key(), "0123456789abcdef");
    EXPECT_EQ(ThirdParty::CipherSettings::Iv(), "fedcba9876543210");
    EXPECT_EQ(LauncherSettings::Current().PackageKeyBase64(), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    EXPECT_EQ(Engine::TimeZoneSetting::CurrentMode(), Engine::TimeZoneSetting::Mode::ZoneName);
    // 2026-01-01T00:00:00Z in Shanghai: UTC+8.
    EXPECT_EQ(Engine::TimeZoneSetting::UtcOffsetSeconds(1767225600), 8 * 3600);
    EXPECT_EQ(Engine::CultureInfo::CurrentCulture().Name(), "zh-CN");
}

TEST_F(HostSettingsReaderTest, AZoneTheSystemLacksGivesItsLineWhenApplied) {
    // The reader refuses only an empty zone here, so this name gets through reading. Read stays
    // outside the try block: if it threw, the test would fail, which ties the refusal to Apply.
    folder.settings["timeZone"] = "Mars/Olympus_Mons";
    Host::HostSettings settings = Host::HostSettingsReader::Read(folder.WriteSettings());
    try {
        // The second argument is the name shown in the error line, so the expected text has a bare
        // "settings.json" and not the full path.
        Host::HostSetup::Apply(settings, "settings.json");
        ADD_FAILURE() << "applied";
    } catch (const Host::SettingsError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            R"(launcher-host: settings.json: "timeZone" must name a zone of the system's zone database)");
    }
}

}  // namespace
