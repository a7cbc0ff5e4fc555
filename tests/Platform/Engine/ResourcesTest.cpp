/*
 * Exercises Resources::Load against a real temporary folder, then the shader registry and the
 * cache counter. The resources root sits one level below base_, which leaves room for files that
 * lie outside it and must not be reached. Asset names carry no extension: the requested type
 * decides which files are looked for. A missing asset gives null silently, while a refused name or
 * malformed settings give null with a warning. A loaded asset is shared while it is alive, and
 * destroying it makes the next load build a new one.
 */
#include "Platform/Engine/Resources.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Shader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/ProcessState.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogType;
using Engine::Object;
using Engine::Resources;
using Engine::SettingsAsset;
using Engine::TextAsset;
using TestSupport::LogCapture;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset first and configure last, since the reset would wipe the resources path.
        TestSupport::ResetProcessState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = fs::temp_directory_path() / ("resources-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(base_);
        root_ = base_ / "Resources";
        fs::create_directories(root_);
        Engine::ApplicationSettings settings;
        settings.resourcesPath = root_.string();
        Engine::Application::Configure(settings);
    }

    void TearDown() override {
        TestSupport::ResetProcessState();
        std::error_code error;
        fs::remove_all(base_, error);
    }

    void Write(const fs::path& relative, const std::string& text) {
        fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a test loads them.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path base_;
    fs::path root_;
};

// UIString exists as both .txt and .json, and the text file wins. The other two names show that
// .xml and .bytes are found as well.
TEST_F(ResourcesTest, TextAssetIsTheFirstFileOfTheKnownExtensions) {
    Write("UIString.txt", "Yes_3=OK\r\nNo=No");
    Write("UIString.json", "{}");
    Write("Data/version.xml", "<v/>");
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    Write("Data/blob.bytes", std::string("\x00\xff", 2));

    auto strings = Resources::Load<TextAsset>("UIString");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->text(), "Yes_3=OK\r\nNo=No");
    EXPECT_EQ(strings->name(), "UIString");

    auto version = Resources::Load<TextAsset>("Data/version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "<v/>");

    auto blob = Resources::Load<TextAsset>("Data/blob");
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->bytes().size(), 2u);
    // Holds only for unsigned elements; a signed char would compare as -1 against 255.
    EXPECT_EQ(blob->bytes()[1], 0xff);
}

TEST_F(ResourcesTest, SettingsAssetIsAJsonObject) {
    Write("VelkinSDKSettings.json", R"({"$type": "Velkin.Configuration", "GameId": "g1", "EnableKeepRenderingOnPause": true})");
    Write("NotAnObject.json", "[1]");
    Write("Broken.json", "{\"GameId\": ");

    auto settings = Resources::Load<SettingsAsset>("VelkinSDKSettings");
    ASSERT_NE(settings, nullptr);
    // The type name is taken from the "$type" member, and the other members are read through
    // data().
    EXPECT_EQ(settings->typeName(), "Velkin.Configuration");
    EXPECT_EQ(settings->data().at("GameId"), "g1");
    EXPECT_EQ(settings->data().at("EnableKeepRenderingOnPause"), true);

    LogCapture log;
    EXPECT_EQ(Resources::Load<SettingsAsset>("NotAnObject"), nullptr);
    EXPECT_EQ(Resources::Load<SettingsAsset>("Broken"), nullptr);
    // One warning for the array, which is valid JSON of the wrong kind, and one for the truncated
    // text.
    EXPECT_EQ(log.Count(LogType::Warning, "is not a JSON object"), 2);
}

TEST_F(ResourcesTest, MissingAssetsLoadNothingSilently) {
    Write("OnlyText.txt", "x");
    LogCapture log;
    EXPECT_EQ(Resources::Load<TextAsset>("Missing"), nullptr);
    EXPECT_EQ(Resources::Load<SettingsAsset>("OnlyText"), nullptr) << "a settings asset is a .json file";
    EXPECT_TRUE(log.Entries().empty());

    Engine::Application::ResetForTests();
    EXPECT_EQ(Resources::Load<TextAsset>("OnlyText"), nullptr) << "no resources folder configured";
}

// "inner//a" and "./inner/a" would lead to an existing file, yet they are refused: the name itself
// must be in plain form. The last check loads "inner/a" to show that the file was there all along.
TEST_F(ResourcesTest, NamesThatLeaveTheFolderAreRefused) {
    Write("inner/a.txt", "inner");
    const char* names[] = {"../outside", "inner/../../outside", "/etc/passwd", "..", "inner//a", "./inner/a",
                           "inner/", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(Resources::Load<TextAsset>(name), nullptr);
        EXPECT_EQ(Resources::Load<SettingsAsset>(name), nullptr);
        // Two per name, one from each asset type, so both loaders go through the same check.
        EXPECT_EQ(log.Count(LogType::Warning, "Resources: refused asset name"), 2);
    }
    EXPECT_NE(Resources::Load<TextAsset>("inner/a"), nullptr);
}

TEST_F(ResourcesTest, ANameCannotForgeALogLine) {
    // The file name contains the newline, so the name passes the form check and is refused only
    // once the link is resolved.
    fs::create_symlink("/etc/hostname", root_ / "evil\nResources: forged.txt");
    Write("Deep\r\nforged.json", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    LogCapture log;
    EXPECT_EQ(Resources::Load<TextAsset>("/abs\nResources: forged line"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("evil\nResources: forged"), nullptr);
    EXPECT_EQ(Resources::Load<SettingsAsset>("Deep\r\nforged"), nullptr);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "Resources: refused asset name \"/abs\\nResources: forged line\"");
    EXPECT_EQ(entries[1].message,
              "Resources: refused \"evil\\nResources: forged\": it resolves outside the resources folder");
    // The opening {"a": takes 5 bytes and is level 1. The 511th bracket reaches level 512, and the
    // 512th, at byte 5 + 512 = 517, goes past the limit.
    EXPECT_EQ(entries[2].message,
              "Resources: settings asset \"Deep\\r\\nforged\" is not a JSON object (nested deeper than 512 levels at "
              "byte 517)");
}

// These names look harmless as text, so only resolving the links shows where they lead.
// "up/outside" goes through a linked folder, which means that checking the last component alone
// would not be enough.
TEST_F(ResourcesTest, LinksThatLeadOutOfTheFolderAreRefused) {
    std::ofstream(base_ / "outside.txt") << "outside";
    std::ofstream(base_ / "outside.json") << "{}";
    fs::create_symlink(base_ / "outside.txt", root_ / "link.txt");
    fs::create_symlink(base_ / "outside.json", root_ / "link.json");
    fs::create_directory_symlink(base_, root_ / "up");
    Write("inner/a.txt", "inner");
    fs::create_symlink(root_ / "inner" / "a.txt", root_ / "alias.txt");

    LogCapture log;
    EXPECT_EQ(Resources::Load<TextAsset>("link"), nullptr);
    EXPECT_EQ(Resources::Load<SettingsAsset>("link"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("up/outside"), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning, "resolves outside the resources folder"), 3);

    auto alias = Resources::Load<TextAsset>("alias");
    ASSERT_NE(alias, nullptr) << "a link that stays inside the folder is fine";
    EXPECT_EQ(alias->text(), "inner");
}

// Destroying an asset marks it invalid, but the memory belongs to the shared pointers. A holder
// can go on reading, and has to ask IsValid to notice the change.
TEST_F(ResourcesTest, DestroyedAssetIsNoticedAndTheNextLoadMakesANewObject) {
    Write("VelkinSDKSettings.json", R"({"GameId": "g1"})");

    std::shared_ptr<SettingsAsset> cached = Resources::Load<SettingsAsset>("VelkinSDKSettings");
    ASSERT_TRUE(Object::IsValid(cached.get()));
    EXPECT_EQ(Resources::Load<SettingsAsset>("VelkinSDKSettings"), cached) << "same object while alive";

    Resources::UnloadAsset(*cached);
    EXPECT_FALSE(Object::IsValid(cached.get()));
    EXPECT_EQ(cached->data().at("GameId"), "g1") << "a holder may still read it";

    auto reloaded = Resources::Load<SettingsAsset>("VelkinSDKSettings");
    ASSERT_TRUE(Object::IsValid(reloaded.get()));
    // cached is still held, so its address cannot have been reused, and differing pointers do mean
    // a new object.
    EXPECT_NE(reloaded, cached);
    EXPECT_NE(reloaded->GetInstanceID(), cached->GetInstanceID());

    // Destroy called directly has the same effect on later loads as UnloadAsset.
    Object::Destroy(reloaded.get());
    EXPECT_FALSE(Object::IsValid(reloaded.get()));
    auto third = Resources::Load<SettingsAsset>("VelkinSDKSettings");
    EXPECT_NE(third, reloaded);

    // Resetting also invalidates assets that callers still hold.
    Resources::ResetForTests();
    EXPECT_FALSE(Object::IsValid(third.get()));
}

TEST(ShaderTest, LookupIsByExactName) {
    // This test has no fixture, so it clears the shared registry itself, before and after.
    Engine::Shader::ResetForTests();
    Engine::Shader* text = Engine::Shader::Register("Unlit/Text");
    Engine::Shader* colored = Engine::Shader::Register("Unlit/Transparent Colored");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text, colored);
    // Registering a name again returns the existing shader, so pointers handed out earlier stay
    // the ones that Find gives.
    EXPECT_EQ(Engine::Shader::Register("Unlit/Text"), text);
    EXPECT_EQ(Engine::Shader::Find("Unlit/Text"), text);
    EXPECT_EQ(Engine::Shader::Find("Unlit/Transparent Colored"), colored);
    EXPECT_EQ(text->name(), "Unlit/Text");
    // Near misses in case, trailing space, length and prefix: nothing is trimmed, folded or
    // matched in part.
    for (const char* near : {"unlit/text", "Unlit/Text ", "Unlit/Tex", "Hidden/Unlit/Text 1", ""}) {
        EXPECT_EQ(Engine::Shader::Find(near), nullptr) << near;
    }
    Engine::Shader::ResetForTests();
    EXPECT_EQ(Engine::Shader::Find("Unlit/Text"), nullptr);
}

// The count is shared by the whole process, so it is reset first to make the expected 2
// independent of earlier tests.
TEST(CachingTest, ClearCacheCountsItsCalls) {
    Engine::Caching::ResetForTests();
    EXPECT_TRUE(Engine::Caching::ClearCache());
    EXPECT_TRUE(Engine::Caching::ClearCache());
    EXPECT_EQ(Engine::Caching::clearCacheCount(), 2);
    Engine::Caching::ResetForTests();
    EXPECT_EQ(Engine::Caching::clearCacheCount(), 0);
}

}  // namespace
