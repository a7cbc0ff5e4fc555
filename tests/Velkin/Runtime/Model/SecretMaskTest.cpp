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
        {R"({"identityToken":"cut off)", R"({"identityToken":"***)"},
        {R"({"\u0074oken":"abc"})", R"({"\u0074oken":"***"})"},
        {R"(["token","value"])", R"(["token","value"])"},
        {"not json at all", "not json at all"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SecretMask::Apply(c.text), c.masked);
    }
}

}  // namespace
