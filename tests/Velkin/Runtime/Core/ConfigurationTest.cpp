/*
 * Writes settings assets as JSON, asks for the Configuration instance and checks either its fields
 * or the exception raised. The instance is cached after a successful load, but its required texts
 * are checked on each request, so a cached incomplete asset goes on failing. Rewriting the
 * resource does not disturb the cache; unloading the asset does. The base fixture supplies the
 * writers and the captured log, and the last test covers the endpoint addresses, which have a
 * resource of their own.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Engine/Resources.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Core/FileNotFoundException.h"
#include "Velkin/Runtime/Model/Options/Endpoint.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using Velkin::Configuration;

class ConfigurationTest : public VelkinTest::VelkinTestBase {};

// Returns the text of the exception raised by the action. The fixed text at the end makes a call
// that unexpectedly succeeds show up as a plain mismatch; something thrown that isn't a
// std::exception passes through.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no exception";
}

TEST_F(ConfigurationTest, ACompleteAssetIsLoadedOnceAndReturnedEveryTime) {
    WriteSettings(
        R"({"$type":"Velkin.Configuration","GameId":"g","PublishableKey":"pk","Endpoint":"https://e",
                      "EnableKeepRenderingOnPause":true,"EnableIOSPostBuild":false})");
    auto first = Configuration::Instance();
    auto second = Configuration::Instance();
    // Equal addresses show that the second request was answered from the cache, not by an equal
    // copy.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->GameId, "g");
    EXPECT_EQ(first->PublishableKey, "pk");
    EXPECT_EQ(first->Endpoint, "https://e");
    EXPECT_TRUE(first->EnableKeepRenderingOnPause);
    EXPECT_FALSE(first->EnableIOSPostBuild);
    // A key left out of the JSON stays absent, which is distinct from an empty text.
    EXPECT_EQ(first->IOSVelkinSDK, std::nullopt);
}

TEST_F(ConfigurationTest, TheChecksRunOnEveryCall) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The game id is checked first: the opening case also has an empty key, yet only the id is
    // reported. A null endpoint counts as empty, whereas one left out altogether takes the
    // default.
    const Case cases[] = {
        {R"({"PublishableKey":"","Endpoint":"https://e"})",
         "The Game Id of VelkinSDKSettings cannot be null or empty"},
        {R"({"GameId":"g","Endpoint":"https://e"})",
         "The PublishableKey of VelkinSDKSettings cannot be null or empty"},
        {R"({"GameId":"g","PublishableKey":"pk","Endpoint":""})",
         "The Endpoint of VelkinSDKSettings cannot be null or empty"},
        {R"({"GameId":"g","PublishableKey":"pk","Endpoint":null})",
         "The Endpoint of VelkinSDKSettings cannot be null or empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Both the cached instance and the loaded resources have to go, or the first case's asset
        // would answer for the later ones.
        Configuration::ResetForTests();
        Engine::Resources::ResetForTests();
        WriteSettings(c.json);
        EXPECT_THROW(Configuration::Instance(), std::invalid_argument);
        // Asks a second time for the same asset, so this also shows that the failure repeats.
        EXPECT_EQ(MessageOf([] { Configuration::Instance(); }), c.message);
    }
}

TEST_F(ConfigurationTest, BlankValuesPassAndTheEndpointDefaultsToChina) {
    // The check looks for emptiness without trimming, so a single space is enough to pass.
    WriteSettings(R"({"GameId":" ","PublishableKey":"pk"})");
    EXPECT_EQ(Configuration::Instance()->GameId, " ");
    EXPECT_EQ(Configuration::Instance()->Endpoint, Velkin::Endpoint::CHINA());
    EXPECT_EQ(Velkin::Endpoint::CHINA(), "https://api.cn.velkin.example");
}

TEST_F(ConfigurationTest, AMissingAssetOrOneOfAnotherTypeIsNotFoundOnEveryCall) {
    const std::string message =
        "The VelkinSDKSettings asset was not found. Please Open Menu: VelkinSDK/Wizard";
    EXPECT_EQ(MessageOf([] { Configuration::Instance(); }), message);
    EXPECT_THROW(Configuration::Instance(), Velkin::Core::FileNotFoundException);
    // An asset under the right name but with another "$type" is treated as if there were none.
    WriteSettings(R"({"$type":"OtherSettings","GameId":"g","PublishableKey":"pk"})");
    EXPECT_EQ(MessageOf([] { Configuration::Instance(); }), message);
}

TEST_F(ConfigurationTest, ADestroyedAssetIsLoadedAgain) {
    WriteSettings(R"({"GameId":"old","PublishableKey":"pk"})");
    auto first = Configuration::Instance();
    // The new text is not seen yet, because the cached instance still answers.
    WriteSettings(R"({"GameId":"new","PublishableKey":"pk"})");
    EXPECT_EQ(Configuration::Instance()->GameId, "old");
    auto asset = Engine::Resources::Load<Engine::SettingsAsset>("VelkinSDKSettings");
    // Destroying the asset is what makes the cached instance stale; the next request then reads
    // "new".
    Engine::Resources::UnloadAsset(*asset);
    auto second = Configuration::Instance();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->GameId, "new");
}

TEST_F(ConfigurationTest, AValueOfTheWrongKindKeepsItsDefaultAndNamesOnlyTheProperty) {
    // An unquoted number is not converted to text. The key keeps its empty default, and so the
    // required-text check raises.
    WriteSettings(R"({"GameId":"g","PublishableKey":12345,"EnableKeepRenderingOnPause":"yes"})");
    EXPECT_THROW(Configuration::Instance(), std::invalid_argument);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "PublishableKey is not a text"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "EnableKeepRenderingOnPause is not a boolean"));
    // The warning must name the property without its value, since that value could be a key.
    EXPECT_FALSE(log.AnyContains("12345"));
}

TEST_F(ConfigurationTest, EndpointsAreSettingsWithSafeDefaults) {
    // One address is usable and one is plain http. The first replaces the default; the second is
    // refused with a warning and the built-in address stays.
    WriteResource("VelkinSDKEndpoints.json",
                  R"({"CHINA":"https://cn.host.example","GLOBAL":"http://plain.example"})");
    EXPECT_EQ(Velkin::Endpoint::CHINA(), "https://cn.host.example");
    EXPECT_EQ(Velkin::Endpoint::GLOBAL(), "https://api.global.velkin.example");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "GLOBAL is not an https base address"));
    EXPECT_EQ(Configuration::GetConfigPath(), "Assets/VelkinSDK/Resources/VelkinSDKSettings.asset");
}

}  // namespace
