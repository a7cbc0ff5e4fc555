/*
 * Checks the static helpers for text, XML, MD5, the network state and calls into Java. The text
 * helpers form a chain from bytes to UTF-8 string to XML document to attribute value, and they
 * report trouble differently: absent input gives an absent result or false, malformed XML throws,
 * and an unreadable attribute falls back to an empty string or 0. Java calls run against the
 * harness's interface, where a thrown exception becomes a log line and a default value.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "EngineLauncher/CI.h"
#include "Platform/Engine/Application.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Engine::LogType;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class CIUtilitiesTest : public TestSupport::SplashHarness {};

TEST_F(CIUtilitiesTest, GetUTF8StringWithoutBom) {
    // Absent and empty input stay distinct. One leading byte order mark is removed, so a doubled
    // one leaves U+FEFF; its first two bytes alone are no mark and decode to a single U+FFFD. A
    // bad byte in the middle is replaced while its neighbours stay.
    const std::pair<std::optional<Bytes>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {Bytes{}, ""},
        {Bytes{0xEF, 0xBB, 0xBF}, ""},
        {Bytes{0xEF, 0xBB}, "\uFFFD"},
        {Bytes{0xEF, 0xBB, 0xBF, 'a'}, "a"},
        {Bytes{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}, "\uFEFF"},
        {BytesOf("<v n=\"\u7248\u672c\"/>"), "<v n=\"\u7248\u672c\"/>"},
        {Bytes{'a', 0xFF, 'b'}, "a\uFFFDb"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::optional<std::span<const uint8_t>> view;
        if (bytes) view = std::span<const uint8_t>(*bytes);
        EXPECT_EQ(CI::GetUTF8StringWithoutBom(view), expected);
    }
}

TEST_F(CIUtilitiesTest, TryParseReadsUtf8XmlAndRaisesOnBadText) {
    std::unique_ptr<pugi::xml_document> root;
    EXPECT_FALSE(CI::TryParse(std::nullopt, root));
    EXPECT_EQ(root, nullptr);

    // The attribute tip holds a backslash followed by an n, and GetString turns that pair into a
    // real line break. In size the trailing letter makes the whole value unreadable, so GetInt
    // gives 0 and not 12.
    const Bytes xml =
        BytesOf("\xEF\xBB\xBF<ResVersion><Res version=\"1005\" size=\"12x\" tip=\"a\\nb\"/></ResVersion>");
    ASSERT_TRUE(CI::TryParse(std::span<const uint8_t>(xml), root));
    ASSERT_NE(root, nullptr);
    const pugi::xml_node res = root->child("ResVersion").child("Res");
    EXPECT_EQ(CI::GetInt(res, "version"), 1005);
    EXPECT_EQ(CI::GetInt(res, "size"), 0);
    EXPECT_EQ(CI::GetString(res, "tip"), "a\nb");

    const Bytes broken = BytesOf("<ResVersion><Res></ResVersion>");
    // root still holds the earlier document at this point and the failure clears it, so nodes
    // taken from it, such as res, must not be used afterwards.
    EXPECT_THROW(CI::TryParse(std::span<const uint8_t>(broken), root), std::runtime_error);
    EXPECT_EQ(root, nullptr);
}

TEST_F(CIUtilitiesTest, TryParseResolvesNoEntities) {
    const Bytes xml = BytesOf(
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY y \"expanded\">]><r a=\"&x;&y;\"/>");
    std::unique_ptr<pugi::xml_document> root;
    // The declarations do not make parsing fail; they are just not acted on. The value may contain
    // neither text from the named file nor the replacement text of the internal entity.
    ASSERT_TRUE(CI::TryParse(std::span<const uint8_t>(xml), root));
    const std::string value = CI::GetString(root->child("r"), "a");
    EXPECT_EQ(value.find("root:"), std::string::npos);
    EXPECT_EQ(value.find("expanded"), std::string::npos);
}

TEST_F(CIUtilitiesTest, AttributeReadersTable) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<n text=\"line1\\nline2\\n\" empty=\"\" slash=\"a\\\\b\" num=\"42\" neg=\"-7\" spaced=\" 8 \" "
        "dec=\"1.5\" big=\"2147483648\"/>"));
    const pugi::xml_node node = document.child("n");
    // The two backslashes in slash come back unchanged: the reader rewrites a backslash followed
    // by n and does not undo escapes in general.
    const std::pair<std::string, std::string> strings[] = {
        {"text", "line1\nline2\n"}, {"empty", ""}, {"slash", "a\\\\b"}, {"missing", ""}, {"num", "42"},
    };
    for (const auto& [name, expected] : strings) EXPECT_EQ(CI::GetString(node, name), expected) << name;
    // big is one above the largest int32_t, 2147483647, and gives 0 rather than wrapping or
    // clamping. dec is not cut to 1, while blanks around a number are accepted.
    const std::pair<std::string, int32_t> ints[] = {
        {"num", 42}, {"neg", -7},  {"spaced", 8},  {"dec", 0},
        {"big", 0},  {"empty", 0}, {"missing", 0}, {"text", 0},
    };
    for (const auto& [name, expected] : ints) EXPECT_EQ(CI::GetInt(node, name), expected) << name;
    EXPECT_EQ(CI::GetString(pugi::xml_node(), "text"), "");
    EXPECT_EQ(CI::GetInt(pugi::xml_node(), "num"), 0);
}

TEST_F(CIUtilitiesTest, Md5HashByBytesIsLowerCaseHex) {
    // A digest is 16 bytes, so 32 digits with leading zeros kept: the second byte for "abc" is 01
    // and must not shrink to 1.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& [text, expected] : cases) {
        const Bytes bytes = BytesOf(text);
        const std::string digest = CI::Md5HashByBytes(bytes);
        EXPECT_EQ(digest, expected);
        EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{32}")));
    }
}

TEST_F(CIUtilitiesTest, IsWIFIOnlyOnALocalAreaLink) {
    const std::pair<Engine::NetworkReachability, bool> cases[] = {
        {Engine::NetworkReachability::ReachableViaLocalAreaNetwork, true},
        {Engine::NetworkReachability::ReachableViaCarrierDataNetwork, false},
        {Engine::NetworkReachability::NotReachable, false},
    };
    for (const auto& [reachability, expected] : cases) {
        settings.internetReachability = reachability;
        ApplySettings();
        EXPECT_EQ(CI::IsWIFI(), expected);
    }
}

TEST_F(CIUtilitiesTest, JavaCallsGoThroughTheWrapper) {
    CI::JumpToAppStore("market://details?id=com.example", "");
    const auto calls = utilInterface->CallsTo("JumpToAppStore");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (std::vector<Java::JavaValue>{Java::ToJavaValue("market://details?id=com.example"),
                                            Java::ToJavaValue("")}));
    utilInterface->SetPlatform(700);
    EXPECT_EQ(CI::CallJavaWithReturn<int32_t>("GetPlatform"), 700);
    utilInterface->SetFile("android/clr/eg1.bin", {9, 8});
    EXPECT_EQ(CI::CallJavaWithReturn<std::optional<Java::ByteArray>>("LoadFile", "android/clr/eg1.bin"),
              (Java::ByteArray{9, 8}));

    utilInterface->Method("GetPlatform").Throws("java.lang.IllegalStateException: boom");
    // The exception does not reach the caller, and the 700 set earlier is not returned either. A
    // caller cannot tell this 0 from a real one except by the log.
    EXPECT_EQ(CI::CallJavaWithReturn<int32_t>("GetPlatform"), 0);
    EXPECT_EQ(log.Count(LogType::Error, "CallJava java.lang.IllegalStateException: boom"), 1);
    // Handles are released on the call that threw too, not just on those that returned.
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

TEST_F(CIUtilitiesTest, SmallQueriesAndActions) {
    LoadBoot();
    EXPECT_FALSE(scene.component->IsLogSDK());
    scene.component->EmptyFunc();
    // Shows that the two calls above request no quit. ApplicationQuit then raises a request and
    // returns, so the test can still finish the splash.
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    CI::ApplicationQuit();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    FinishSplash();
}

}  // namespace
