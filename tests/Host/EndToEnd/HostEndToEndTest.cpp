// The host program end to end, run as a process on a persistent-data folder of the test's own:
// the demo from the splash to the hand-over with the update downloaded and unpacked, a second
// start that loads the game without a download, a malformed settings file, the failing host's
// retries, the demo's content tree served by a real nginx, and a scan of everything the demo's
// runs write for the secrets they hold.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Host/DeviceSdkWrapper.h"
#include "tests/Host/EndToEnd/NginxServer.h"
#include "tests/Host/HostProcess.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::HostProcess;

const fs::path kDemo = DEMO_DIR;
const std::string kAppVersion = DEMO_APP_VERSION;
const int kNewResVersion = DEMO_NEW_RES_VERSION;
const std::string kChannel = DEMO_CHANNEL;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

// The launch funnel's step ids, in the order the analytics file holds them.
std::vector<std::string> FunnelSteps(const fs::path& events) {
    std::vector<std::string> steps;
    for (const std::string& line : Lines(ReadText(events))) {
        const nlohmann::json record = nlohmann::json::parse(line);
        if (record.value("#event_name", "") != "client_start") continue;
        steps.push_back(record["properties"].value("client_event_id", ""));
    }
    return steps;
}

// The steps without the platform start's step 1, which the Java side's two start-up replies
// each send.
std::vector<std::string> WithoutAppStart(std::vector<std::string> steps) {
    std::erase(steps, "1");
    return steps;
}

std::string Describe(const HostProcess::Result& run) {
    return "exit " + std::to_string(run.status) + "" + "\n--- stdout\n" + run.out + "\n--- stderr\n" +
           run.err;
}

std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string Hex(const std::string& bytes, bool upper) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = upper ? kUpper : kLower;
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// AES-CBC with PKCS7 under the preferences cipher's key and IV (the key's length picks AES-128,
// -192 or -256), in Base64: the form the enciphered preferences store.
std::string Encipher(const std::string& key, const std::string& iv, const std::string& plain) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string out(plain.size() + 32, '\0');
    int written = 0;
    int last = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) throw std::runtime_error("cannot encipher the planted preference");
    out.resize(static_cast<size_t>(written + last));
    return Base64(out);
}

// The regular files under `root` with their contents.
std::map<fs::path, std::string> Snapshot(const fs::path& root) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path()] = ReadText(entry.path());
    }
    return files;
}

class HostEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("host-e2e-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        data_ = folder_ / "data";
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The demo's settings with every path made absolute and the test's persistent-data folder.
    nlohmann::json DemoSettings() const {
        nlohmann::json settings = nlohmann::json::parse(ReadText(kDemo / "settings.json"));
        for (auto& [name, value] : settings["folders"].items())
            value = (kDemo / value.get<std::string>()).string();
        settings["folders"]["persistentData"] = data_.string();
        settings["caBundle"] = (kDemo / settings["caBundle"].get<std::string>()).string();
        return settings;
    }

    fs::path WriteSettings(const nlohmann::json& settings, const std::string& name = "settings.json") const {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << settings.dump(2);
        return file;
    }

    HostProcess::Result RunHost(const std::vector<std::string>& arguments) const {
        return HostProcess::Run(arguments, folder_, 120);
    }

    // For a run that waits for the player from some point on: killed once its output holds `text`.
    HostProcess::Result RunHostUntil(const std::vector<std::string>& arguments,
                                     const std::string& text) const {
        return HostProcess::RunUntilOutput(arguments, folder_, text, SIGKILL, 120);
    }

    HostProcess::Result RunDemo(const fs::path& settings) const {
        return RunHost({"--settings", settings.string(), "--demo", "--headless", "--auto"});
    }

    // The hand-over line of a run of the demo's content: the package's version, the full
    // platform code of the demo's channel and the configuration's server values.
    static std::regex HandOver(int resVersion) {
        return std::regex(
            "hand-over: resVersion=" + std::to_string(resVersion) + " platform=701 launch=.*/clientCfg/700" +
            kChannel +
            ".* server=1;Demo;https://game\\.demo\\.invalid/s1;https://pay\\.demo\\.invalid/s1;;;;");
    }

    static bool HasLine(const std::string& out, const std::regex& pattern) {
        for (const std::string& line : Lines(out)) {
            if (std::regex_match(line, pattern)) return true;
        }
        return false;
    }

    fs::path folder_;
    fs::path data_;
    int lockFd_ = -1;
};

TEST_F(HostEndToEndTest, TheDemoDownloadsTheUpdateAndHandsOverToTheNewGame) {
    const HostProcess::Result run = RunDemo(WriteSettings(DemoSettings()));
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_TRUE(HasLine(run.out, HandOver(kNewResVersion))) << Describe(run);
    // The size prompt, off Wi-Fi, with the package's size; --auto took its first button.
    const std::vector<std::string> tips = LinesStartingWith(run.out, "tip: ");
    ASSERT_FALSE(tips.empty()) << Describe(run);
    EXPECT_TRUE(std::regex_match(
        tips.front(), std::regex(R"(tip: 发现 \d+\.\d\d MB 的更新，是否立即下载？ \[确定\] \[退出\])")))
        << tips.front();
    EXPECT_FALSE(LinesStartingWith(run.out, "progress: ").empty()) << Describe(run);
    // After the hand-over the screen is the game's: no more progress, step or tip lines.
    const size_t edition = run.out.find("\ngame: edition=");
    ASSERT_NE(edition, std::string::npos) << Describe(run);
    for (const std::string& line : Lines(run.out.substr(edition + 1))) {
        EXPECT_FALSE(line.starts_with("progress: ") || line.starts_with("step: ") || line.starts_with("tip: "))
            << line;
    }

    // The version folder holds the package's files and its kept manifest; the download is gone.
    const fs::path version = data_ / "Version";
    EXPECT_EQ(ReadText(version / "Update.ver"), kAppVersion + "," + std::to_string(kNewResVersion));
    const std::string newModule = ReadText(fs::path(GAME_UPDATE_PACKAGE_DIR) / "eg1.bin");
    ASSERT_FALSE(newModule.empty());
    EXPECT_EQ(ReadText(version / "android/clr/eg1.bin"), newModule);
    EXPECT_NE(ReadText(kDemo / "StreamingAssets/android/clr/eg1.bin"), newModule);
    EXPECT_EQ(fs::file_size(version / "android/res/demo_art.bin"), 3u * 1024 * 1024);
    EXPECT_TRUE(fs::is_regular_file(version / "_manifests" / (std::to_string(kNewResVersion) + ".json")));
    EXPECT_TRUE(fs::is_regular_file(version / "_manifests" / (std::to_string(kNewResVersion) + ".sig")));
    EXPECT_FALSE(fs::exists(data_ / "Update"));
    EXPECT_FALSE(fs::exists(data_ / "Version.staging"));

    // The funnel: start, configuration, lookup, download, its end, the update's success with the
    // new version, then the game load.
    const std::vector<std::string> steps = FunnelSteps(data_ / "analytics_events.jsonl");
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "1");
    EXPECT_EQ(WithoutAppStart(steps), (std::vector<std::string>{"2", "3", "5", "7", "8", "10", "11", "12"}));
    bool successCarriesVersion = false;
    for (const std::string& line : Lines(ReadText(data_ / "analytics_events.jsonl"))) {
        const nlohmann::json record = nlohmann::json::parse(line);
        if (record.value("#event_name", "") == "client_start" &&
            record["properties"]["client_event_id"] == "10") {
            successCarriesVersion =
                record["properties"].value("client_event_fail_code", "") == std::to_string(kNewResVersion);
        }
    }
    EXPECT_TRUE(successCarriesVersion);
}

TEST_F(HostEndToEndTest, ASecondStartLoadsTheGameWithoutADownload) {
    const fs::path settings = WriteSettings(DemoSettings());
    const HostProcess::Result first = RunDemo(settings);
    ASSERT_EQ(first.status, 0) << Describe(first);
    const size_t firstSteps = FunnelSteps(data_ / "analytics_events.jsonl").size();
    const fs::file_time_type unpacked = fs::last_write_time(data_ / "Version/android/clr/eg1.bin");

    const HostProcess::Result second = RunDemo(settings);
    ASSERT_EQ(second.status, 0) << Describe(second);
    EXPECT_TRUE(HasLine(second.out, HandOver(kNewResVersion))) << Describe(second);
    EXPECT_TRUE(LinesStartingWith(second.out, "tip: ").empty()) << Describe(second);
    EXPECT_EQ(fs::last_write_time(data_ / "Version/android/clr/eg1.bin"), unpacked);

    std::vector<std::string> steps = FunnelSteps(data_ / "analytics_events.jsonl");
    ASSERT_GT(steps.size(), firstSteps);
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(firstSteps));
    // Up to date: the lookup goes straight to the game load.
    EXPECT_EQ(WithoutAppStart(steps), (std::vector<std::string>{"2", "3", "5", "11", "12"}));
}

TEST_F(HostEndToEndTest, ASecondHostOnTheSameDataFolderStopsAtOnceAndTheFirstGoesOnToTheHandOver) {
    const fs::path settings = WriteSettings(DemoSettings());
    const std::vector<std::string> arguments = {"--settings", settings.string(), "--demo", "--headless", "--auto"};
    // Each run keeps its output in a folder of its own; both name the one persistent-data folder.
    fs::create_directories(folder_ / "first");
    fs::create_directories(folder_ / "second");
    HostProcess::Result second;
    pid_t firstPid = 0;
    // The size prompt: the first host is well into its boot flow, and its download is to come.
    const HostProcess::Result first =
        HostProcess::RunWithOutput(arguments, folder_ / "first", "tip: ", [&](pid_t child) {
            firstPid = child;
            second = HostProcess::Run(arguments, folder_ / "second", 60);
        });
    ASSERT_GT(firstPid, 0) << Describe(first);

    EXPECT_EQ(second.status, 7) << Describe(second);
    EXPECT_EQ(second.err, "launcher-host: the persistent-data folder " + data_.string() +
                              " is in use by another launcher-host (pid " + std::to_string(firstPid) + ")\n")
        << Describe(second);
    EXPECT_EQ(second.out, "") << Describe(second);

    // The first run is the demo's whole run, as if alone: one download of the package, unpacked,
    // and one funnel.
    ASSERT_EQ(first.status, 0) << Describe(first);
    EXPECT_TRUE(HasLine(first.out, HandOver(kNewResVersion))) << Describe(first);
    EXPECT_EQ(first.out.find("Size Error"), std::string::npos) << Describe(first);
    EXPECT_EQ(ReadText(data_ / "Version/Update.ver"), kAppVersion + "," + std::to_string(kNewResVersion));
    EXPECT_EQ(WithoutAppStart(FunnelSteps(data_ / "analytics_events.jsonl")),
              (std::vector<std::string>{"2", "3", "5", "7", "8", "10", "11", "12"}));
    // Gone with the first host, the lock leaves an empty file for the next one.
    EXPECT_EQ(ReadText(data_ / ".launcher.lock"), "");
}

TEST_F(HostEndToEndTest, AHeldDataFolderStopsTheHostBeforeItTouchesAnythingThere) {
    // Another launcher, as the kernel and the file tell it: the lock taken and its id written.
    fs::create_directories(data_);
    const fs::path lockFile = data_ / ".launcher.lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string holder = "4242\n";
    ASSERT_EQ(::write(fd, holder.data(), holder.size()), static_cast<ssize_t>(holder.size()));

    const HostProcess::Result run = RunDemo(WriteSettings(DemoSettings()));
    ::close(fd);
    EXPECT_EQ(run.status, 7) << Describe(run);
    EXPECT_EQ(Lines(run.err),
              (std::vector<std::string>{"launcher-host: the persistent-data folder " + data_.string() +
                                        " is in use by another launcher-host (pid 4242)"}))
        << Describe(run);
    EXPECT_EQ(run.out, "") << Describe(run);
    // No preferences, no log, no analytics, no download: the folder holds the lock file alone,
    // as the holder wrote it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{".launcher.lock"}));
    EXPECT_EQ(ReadText(lockFile), holder);
}

TEST_F(HostEndToEndTest, AMalformedSettingGivesOneLineAndStatusTwo) {
    nlohmann::json settings = DemoSettings();
    settings["app"]["platform"] = "seven hundred";
    const fs::path file = WriteSettings(settings, "broken.json");
    const HostProcess::Result run = RunHost({"--settings", file.string(), "--headless"});
    EXPECT_EQ(run.status, 2) << Describe(run);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << Describe(run);
    EXPECT_NE(lines[0].find("broken.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"app.platform\""), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(data_));
}

TEST_F(HostEndToEndTest, AMissingSettingsFileGivesOneLineAndStatusTwo) {
    const fs::path file = folder_ / "absent.json";
    const HostProcess::Result run = RunHost({"--settings", file.string(), "--headless"});
    EXPECT_EQ(run.status, 2) << Describe(run);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << Describe(run);
    EXPECT_NE(lines[0].find("absent.json"), std::string::npos) << lines[0];
}

TEST_F(HostEndToEndTest, TheFailingHostIsRetriedTwiceThenAutoGivesUpAndTheInstalledVersionStays) {
    // A verified 1001 folder from the demo's own run first.
    const fs::path settings = WriteSettings(DemoSettings());
    ASSERT_EQ(RunDemo(settings).status, 0);
    const std::string installed = ReadText(data_ / "Version/Update.ver");
    ASSERT_EQ(installed, kAppVersion + "," + std::to_string(kNewResVersion));

    const HostProcess::Result run =
        RunHost({"--settings", settings.string(), "--demo", "--demo-failing-host", "--headless", "--auto"});
    // --auto retries twice, then gives up at the third failure, which would offer the repair.
    ASSERT_EQ(run.status, 6) << Describe(run);
    const std::string failure = "EngineLauncherRes: Update Resource Fail";
    EXPECT_EQ(Occurrences(run.out, failure), 3) << Describe(run);
    EXPECT_EQ(Occurrences(run.out, "OnLoadSuitableResVersion Error URL"), 3) << Describe(run);
    // The first and second failures ask with retry and quit; the third shows the enter-game and
    // repair buttons, where --auto stops.
    EXPECT_EQ(Occurrences(run.out, "tip: 更新下载失败，是否重试？ [确定] [退出]\n"), 2) << Describe(run);
    // Beside each failure its cause: the HTTP status of the version file.
    int causes = 0;
    for (const std::string& line : LinesStartingWith(run.out, "[Warning] cause: GET ")) {
        if (line.find("/MaxResVersion.txt?t=") != std::string::npos &&
            line.find(": HTTP status 500 (") != std::string::npos)
            ++causes;
    }
    EXPECT_EQ(causes, 3) << Describe(run);
    EXPECT_EQ(Occurrences(run.out, "tip: 修复将删除"), 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << Describe(run);
    EXPECT_TRUE(lines[0].starts_with("launcher-host: --auto gives up at only the repair leads on from "
                                     "\"[进入游戏] [修复客户端]\", and --auto never repairs; the last cause: GET "))
        << lines[0];
    EXPECT_NE(lines[0].find(": HTTP status 500 ("), std::string::npos) << lines[0];
    EXPECT_EQ(Occurrences(run.out, "hand-over: "), 0) << Describe(run);
    // Nothing was deleted: the verified folder is as the first run left it.
    EXPECT_EQ(ReadText(data_ / "Version/Update.ver"), installed);
    EXPECT_TRUE(fs::is_regular_file(data_ / "Version/android/clr/eg1.bin"));
}

TEST_F(HostEndToEndTest, TheForcedUpdateTakesTheStoreRoadToTheStoreDocumentsMessageThatQuits) {
    const HostProcess::Result run = RunHost({"--settings", WriteSettings(DemoSettings()).string(), "--demo",
                                             "--demo-forced-update", "--headless", "--auto"});
    // Sent to the store: its own status.
    ASSERT_EQ(run.status, 5) << Describe(run);
    // Below the forced minimum only the update tip shows; its button takes the store road, which
    // on the desktop ends at the store-update document (named by the configuration with the
    // content host's own address): its default entry is a message whose button quits.
    EXPECT_EQ(LinesStartingWith(run.out, "tip: "),
              (std::vector<std::string>{"tip: 发现新版本，请更新应用。 [确定]",
                                        "tip: 请前往应用商店安装新版本。 [确定]"}))
        << Describe(run);
    EXPECT_EQ(Occurrences(run.out, "hand-over: "), 0) << Describe(run);
    EXPECT_FALSE(fs::exists(data_ / "Version"));
    EXPECT_FALSE(fs::exists(data_ / "Update"));
}

TEST_F(HostEndToEndTest, EachEndingOfARunHasItsOwnExitStatus) {
    const fs::path settings = WriteSettings(DemoSettings());
    nlohmann::json broken = DemoSettings();
    broken["app"]["platform"] = "seven hundred";
    const fs::path brokenFile = WriteSettings(broken, "broken.json");
    const std::string file = settings.string();
    const struct {
        const char* ending;
        std::vector<std::string> arguments;
        // Before the run; after it, undone.
        std::function<void()> before;
        std::function<void()> after;
        int status;
    } rows[] = {
        {"handed over", {"--settings", file, "--demo", "--headless", "--auto"}, {}, {}, 0},
        {"help", {"--help", "--demo"}, {}, {}, 0},
        {"usage", {"--settings", file, "--no-such-option"}, {}, {}, 1},
        {"settings", {"--settings", brokenFile.string(), "--headless"}, {}, {}, 2},
        {"sent to the store", {"--settings", file, "--demo-forced-update", "--headless", "--auto"}, {}, {}, 5},
        {"given up", {"--settings", file, "--demo-failing-host", "--headless", "--auto"}, {}, {}, 6},
        {"data folder in use",
         {"--settings", file, "--demo", "--headless", "--auto"},
         [&] {
             fs::create_directories(data_);
             lockFd_ = ::open((data_ / ".launcher.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ::flock(lockFd_, LOCK_EX | LOCK_NB);
         },
         [&] { ::close(lockFd_); },
         7},
        {"data folder unusable",
         {"--settings", file, "--demo", "--headless", "--auto"},
         [&] {
             // Read-only: as root a read-only mount, as anyone else the folder's mode.
             fs::remove_all(data_);
             fs::create_directories(data_);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::mount("tmpfs", data_.c_str(), "tmpfs", MS_RDONLY, "size=1m"), 0);
             } else {
                 fs::permissions(data_, fs::perms::owner_read | fs::perms::owner_exec);
             }
         },
         [&] {
             if (::geteuid() == 0) ::umount2(data_.c_str(), MNT_DETACH);
             fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add);
         },
         8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ending);
        if (row.before) row.before();
        const HostProcess::Result run = RunHost(row.arguments);
        if (row.after) row.after();
        EXPECT_EQ(run.status, row.status) << Describe(run);
    }
    // A signal: the run at its size prompt, stopped there.
    fs::remove_all(data_);
    const HostProcess::Result stopped =
        HostProcess::RunUntilOutput({"--settings", file, "--demo", "--headless"}, folder_, "tip: ", SIGTERM, 120);
    EXPECT_EQ(stopped.status, 128 + SIGTERM) << Describe(stopped);
}

TEST_F(HostEndToEndTest, TheMaintenanceVariantShowsItsWindowWithTheRefreshButton) {
    const std::string window =
        "maintenance: The demo server is down for maintenance.\\nIt will be back soon. [刷新]";
    const HostProcess::Result run = RunHostUntil({"--settings", WriteSettings(DemoSettings()).string(),
                                                  "--demo", "--demo-maintenance", "--headless", "--auto"},
                                                 window + "\n");
    ASSERT_NE(run.out.find(window + "\n"), std::string::npos) << Describe(run);
    // The window holds the player before the gates: no lookup, no tip, no game.
    EXPECT_EQ(Occurrences(run.out, "StartStepByUpdateRes"), 0) << Describe(run);
    EXPECT_TRUE(LinesStartingWith(run.out, "tip: ").empty()) << Describe(run);
}

TEST_F(HostEndToEndTest, TheNoticeVariantShowsItsMessageWithTheLineBreakOfItsDocument) {
    const std::string window =
        "notice: Welcome to the demo.\\nThis notice comes from the configuration document. [确定]";
    const HostProcess::Result run = RunHostUntil(
        {"--settings", WriteSettings(DemoSettings()).string(), "--demo", "--demo-notice", "--headless"},
        window + "\n");
    ASSERT_NE(run.out.find(window + "\n"), std::string::npos) << Describe(run);
    EXPECT_EQ(Occurrences(run.out, "StartStepByUpdateRes"), 0) << Describe(run);
}

TEST_F(HostEndToEndTest, TheNoticesButtonLetsTheFlowGoOnToTheHandOver) {
    const HostProcess::Result run = RunHost({"--settings", WriteSettings(DemoSettings()).string(), "--demo",
                                             "--demo-notice", "--headless", "--auto"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(Occurrences(run.out, "notice: Welcome to the demo."), 1) << Describe(run);
    EXPECT_TRUE(HasLine(run.out, HandOver(kNewResVersion))) << Describe(run);
}

TEST_F(HostEndToEndTest, NginxServesTheContentTreeAsItIsOverTlsWithTheDemoCertificate) {
    TestSupport::NginxServer nginx(kDemo / "content", kDemo / "keys/server.pem", kDemo / "keys/server.key",
                                   folder_ / "nginx");
    httplib::Client client(nginx.BaseUrl());
    client.set_ca_cert_path((kDemo / "keys/ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    const std::string res = "/Res/android/" + kAppVersion + "/";
    for (const std::string& path :
         {"/clientCfg/700" + kChannel, res + "MaxResVersion.txt",
          res + std::to_string(kNewResVersion) + "/ResVersion" + std::to_string(kNewResVersion) + ".xml"}) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path << "\n" << nginx.Config();
        EXPECT_EQ(answer->status, 200) << path;
        EXPECT_EQ(answer->body, ReadText(kDemo / "content" / path.substr(1))) << path;
    }
    auto missing = client.Get(res + "9999/ResVersion9999.xml");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(HostEndToEndTest, TheContentTreeServedByNginxReachesTheHandOver) {
    TestSupport::NginxServer nginx(kDemo / "content", kDemo / "keys/server.pem", kDemo / "keys/server.key",
                                   folder_ / "nginx");
    nlohmann::json settings = DemoSettings();
    const std::string base = nginx.BaseUrl();
    settings["urls"] = {{"conf", base + "/clientCfg/{0}"},
                        {"confChannel", base + "/clientCfg/{0}{1}"},
                        {"update", base + "/Res"}};
    const HostProcess::Result run =
        RunHost({"--settings", WriteSettings(settings).string(), "--headless", "--auto"});
    ASSERT_EQ(run.status, 0) << Describe(run) << "\n--- nginx.conf\n" << nginx.Config();
    EXPECT_TRUE(HasLine(run.out, HandOver(kNewResVersion))) << Describe(run);
    EXPECT_EQ(ReadText(data_ / "Version/Update.ver"), kAppVersion + "," + std::to_string(kNewResVersion));
    // nginx saw the launcher's requests: the document, the version files and the package.
    const std::string access = ReadText(folder_ / "nginx/access.log");
    for (const std::string& path :
         {"/clientCfg/700" + kChannel, "/Res/android/" + kAppVersion + "/MaxResVersion.txt?t=",
          "/Res/android/" + kAppVersion + "/" + std::to_string(kNewResVersion) + "/ResVersion" +
              std::to_string(kNewResVersion) + ".xml"}) {
        EXPECT_NE(access.find("GET " + path), std::string::npos) << path << "\n" << access;
    }
}

TEST_F(HostEndToEndTest, NoSecretTheRunsHoldReachTheirOutputOrAnyFileTheyWrite) {
    // The account id the game would have saved, enciphered, where the launcher reads it (the
    // loading bar, the maintenance white list). Nothing on the boot road logs in, so no identity
    // token reaches these runs; the account id stands for the player's identity.
    const std::string accountId = "acct-5QJ7-planted-90412";
    const struct {
        const char* what;
        std::vector<std::string> options;
        // Non-empty: the run waits for the player from there on and is stopped at this line.
        std::string until;
        int status;
    } runs[] = {
        {"the demo", {"--demo", "--headless", "--auto"}, "", 0},
        {"the failing host, given up", {"--demo", "--demo-failing-host", "--headless", "--auto"}, "", 6},
        {"the maintenance window with the white list",
         {"--demo", "--demo-maintenance", "--headless", "--auto"},
         "maintenance: ",
         0},
    };
    // Written as bytes no text scan can read; skipped by name.
    const auto isBinary = [](const fs::path& file) {
        const std::string extension = file.extension().string();
        return extension == ".bin" || extension == ".zip" || extension == ".sig" || extension == ".png";
    };
    int index = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        // A copy of the demo for this run alone: its settings name its folders relative to itself.
        const fs::path root = folder_ / ("run" + std::to_string(index++));
        const fs::path demo = root / "demo";
        fs::create_directories(root);
        fs::copy(kDemo, demo, fs::copy_options::recursive);
        fs::remove_all(demo / "data");
        const nlohmann::json settings = nlohmann::json::parse(ReadText(demo / "settings.json"));
        const std::string key = settings["cipher"]["key"];
        const std::string iv = settings["cipher"]["iv"];
        const nlohmann::json sdk = nlohmann::json::parse(ReadText(demo / "Resources/VelkinSDKSettings.json"));
        const std::string enciphered = Encipher(key, iv, accountId);
        fs::create_directories(demo / "data");
        std::ofstream(demo / "data/PlayerPrefs.json", std::ios::binary)
            << nlohmann::json{{"mossbrewaccountid", {{"type", "string"}, {"value", enciphered}}}}.dump();

        // The content host's TLS key, as the body of its PEM file.
        std::string serverKey;
        for (const std::string& line : Lines(ReadText(demo / "keys/server.key"))) {
            if (line.rfind("-----", 0) != 0) serverKey += line;
        }
        ASSERT_GT(serverKey.size(), 64u);
        const std::vector<std::pair<std::string, std::string>> plainSecrets = {
            {"the cipher key", key},
            {"the cipher IV", iv},
            {"the crash-report DSN", Host::DeviceSdkWrapper::kCrashReportDsn},
            {"the SDK's publishable key", sdk["PublishableKey"]},
            {"the account id", accountId},
        };
        std::vector<std::pair<std::string, std::string>> forms;
        for (const auto& [what, text] : plainSecrets) {
            ASSERT_GE(text.size(), 8u) << what;
            forms.emplace_back(what, text);
            forms.emplace_back(what + " in Base64", Base64(text));
            forms.emplace_back(what + " in hex", Hex(text, false));
            forms.emplace_back(what + " in upper-case hex", Hex(text, true));
        }
        // The DSN's key part alone, and the key file's first line and whole body.
        forms.emplace_back("the crash-report DSN's key", "desktop@crash.invalid");
        forms.emplace_back("the TLS key's first line", serverKey.substr(0, 64));
        forms.emplace_back("the TLS key", serverKey);

        const std::map<fs::path, std::string> before = Snapshot(folder_);
        const std::vector<std::string> arguments = [&] {
            std::vector<std::string> all = {"--settings", (demo / "settings.json").string()};
            all.insert(all.end(), run.options.begin(), run.options.end());
            return all;
        }();
        const HostProcess::Result result =
            run.until.empty() ? RunHost(arguments) : RunHostUntil(arguments, run.until);
        if (run.until.empty()) {
            ASSERT_EQ(result.status, run.status) << Describe(result);
        } else {
            ASSERT_NE(result.out.find(run.until), std::string::npos) << Describe(result);
        }

        // The planted preference deciphers: a failure would be logged as an exception.
        EXPECT_EQ(Occurrences(result.out + result.err, "[Exception]"), 0) << Describe(result);

        std::vector<std::pair<std::string, std::string>> written = {{"standard output", result.out},
                                                                    {"standard error", result.err}};
        for (const auto& [file, contents] : Snapshot(folder_)) {
            const auto old = before.find(file);
            if (old != before.end() && old->second == contents) continue;
            if (isBinary(file)) continue;
            written.emplace_back(fs::relative(file, folder_).string(), contents);
        }
        for (const auto& [where, contents] : written) {
            for (const auto& [what, form] : forms) {
                EXPECT_EQ(contents.find(form), std::string::npos) << what << " in " << where << ":\n"
                                                                  << contents;
            }
        }
        // The scan read what the run wrote: its persistent data, where the run kept it.
        std::vector<std::string> names;
        for (const auto& [where, contents] : written) names.push_back(where);
        const std::string data = fs::relative(demo / "data", folder_).string();
        EXPECT_NE(std::find(names.begin(), names.end(), data + "/analytics_events.jsonl"), names.end())
            << ::testing::PrintToString(names);
        if (std::string(run.what) == "the demo") {
            EXPECT_NE(std::find(names.begin(), names.end(), data + "/Version/Update.ver"), names.end())
                << ::testing::PrintToString(names);
            EXPECT_NE(std::find(names.begin(), names.end(),
                                data + "/Version/_manifests/" + std::to_string(kNewResVersion) + ".json"),
                      names.end())
                << ::testing::PrintToString(names);
            // The preference was saved again as it was planted: enciphered.
            EXPECT_NE(ReadText(demo / "data/PlayerPrefs.json").find(enciphered), std::string::npos);
        }
    }
}

}  // namespace
