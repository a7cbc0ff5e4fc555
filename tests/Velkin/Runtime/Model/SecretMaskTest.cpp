/*
 * Checks how secret values are hidden in texts before they are shown. Apply replaces the values of
 * secret keys in readable JSON and keeps the rest character for character. MaskUnreadable is for
 * text that can't be parsed: it drops everything from the first secret key name onward.
 */
#include <gtest/gtest.h>

#include "Velkin/Runtime/Model/SecretMask.h"

namespace {

using Velkin::Core::SecretMask;

TEST(SecretMaskTest, MasksSecretValuesAndNothingElse) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {R"({"token":"abc","status":3})", R"({"token":"***","status":3})"},
        {R"({"loginInfo":{"velkinId":"v","identityToken":"t.t.t","idp":"x"}})",
         R"({"loginInfo":{"velkinId":"v","identityToken":"***","idp":"x"}})"},
        {R"({"orderToken" : "o\"still","productDescription":"token"})",
         R"({"orderToken" : "***","productDescription":"token"})"},
        {R"({"PublishableKey":"pk","gameId":"g"})", R"({"PublishableKey":"***","gameId":"g"})"},
        {R"({"sentry_android_dsn":"https://k@h/1"})", R"({"sentry_android_dsn":"***"})"},
        {R"({"token":12345,"x":1})", R"({"token":***,"x":1})"},
        {R"({"token":null})", R"({"token":null})"},
        {R"({"identityToken":"cut off)", R"({"***)"},
        {R"({"\u0074oken":"abc"})", R"({"\u0074oken":"***"})"},
        {R"(["token","value"])", R"(["token","value"])"},
        {"not json at all", "not json at all"},
        {"", ""},
        {R"({"token":["abc",{"x":"def"}],"status":3})", R"({"token":***,"status":3})"},
        {R"({"dsn":{"url":"https://k@h/1"}})", R"({"dsn":***})"},
        {R"("{\"token\":\"abc\"}")", R"("{\"token\":\"***\"}")"},
        {R"({"data":"{\"loginInfo\":{\"identityToken\":\"abc\"}}","n":1})",
         R"({"data":"{\"loginInfo\":{\"identityToken\":\"***\"}}","n":1})"},
        {R"({"note":"{'token':'abc'}"})", R"({"note":"{'***"})"},
        {R"({"message":"token expired"})", R"({"message":"token expired"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SecretMask::Apply(c.text), c.masked);
    }
}

TEST(SecretMaskTest, AnUnreadableTextIsCutAtItsFirstSecretKeyName) {
    struct Case {
        const char* text;
        const char* masked;
    };
    // The cut falls right before the key name, so {'token':'abc'} becomes {'***. Without a secret
    // key name the text is returned unchanged, stray backslashes included.
    const Case cases[] = {
        {"{'token':'abc'}", "{'***"},
        {R"({"x":"a"token":"abc"})", R"({"x":"a"***)"},
        {R"({"x":1,"IdentityToken":"abc"} trailing)", R"({"x":1,"***)"},
        {R"({"t\u006fken":"abc")", R"({"***)"},
        {R"({"t\\u006fken":"abc")", R"({"***)"},
        {R"({"data":"{\"sentry_android_dsn\":\"https://k@h/1\"}")", R"({"data":"{\"***)"},
        {R"([{"orderToken":["abc"]})", R"([{"***)"},
        {"publishable key? no: nothing here", "publishable key? no: nothing here"},
        {R"(no names at all \\\)", R"(no names at all \\\)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SecretMask::MaskUnreadable(c.text), c.masked);
    }
}

TEST(SecretMaskTest, EscapesWithinEscapesAreUndoneToAnyDepth) {
    // "token" spelled with its 'o' escaped, then the escape's backslash escaped again and again.
    std::string text = R"({"t)" + std::string("\\u006f") + R"(ken":"abc")";
    for (int level = 0; level < 24; ++level) {
        std::string escaped;
        for (char c : text) {
            if (c == '\\') {
                escaped += "\\u005c";
            } else {
                escaped += c;
            }
        }
        text = escaped;
        SCOPED_TRACE(level);
        const std::string masked = SecretMask::MaskUnreadable(text);
        EXPECT_EQ(masked.find("abc"), std::string::npos) << masked;
        // The cut may fall before the name or at its escaped letter; a leftover t is accepted
        // because the value is gone either way.
        EXPECT_TRUE(masked == R"({"***)" || masked == R"({"t***)") << masked;
    }
}

}  // namespace
