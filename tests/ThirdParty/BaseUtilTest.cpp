/*
 * Pins down BaseUtil's string enciphering, its preference storage and its small device and time
 * helpers, using literal cipher texts and the Crypto primitives as references. The tests call the
 * static BaseUtil functions, then look at the returned text, at what Engine::PlayerPrefs holds and
 * at the captured log. The cipher takes its key and IV from CipherSettings at first use and keeps
 * them, so new settings count only after ResetForTests. A failed cipher call returns empty text
 * and adds an Exception line, so the failure cases check both.
 */
#include <gtest/gtest.h>

#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/Time.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

using Engine::LogType;

constexpr const char* kAccountKey = "mossbrewaccountid";

class BaseUtilTest : public TestSupport::ServicesHarness {
protected:
    // Failed cipher calls land on this channel. Complaints about the key or IV go to
    // LogType::Error and are not counted here.
    int ExceptionLines() const { return log.Count(LogType::Exception); }
};

TEST_F(BaseUtilTest, KnownAnswersWithTheDefaultSettings) {
    // Padding turns even empty text into one full block, so a successful call never returns an
    // empty string.
    EXPECT_EQ(BaseUtil::EncryptStr(""), "YAEmbxv2yGeZ46mvqptZ1g==");
    EXPECT_EQ(BaseUtil::EncryptStr("abc"), "i/1mxqcXKExgKWYq5egM2Q==");
    EXPECT_EQ(BaseUtil::DecryptStr("i/1mxqcXKExgKWYq5egM2Q=="), "abc");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BaseUtilTest, RoundTripsAndCipherLengths) {
    struct Case {
        std::string plain;
        size_t base64Length;
    };
    // Padding adds 1 to 16 bytes, so n bytes become (n / 16 + 1) * 16, and Base64 turns each
    // started group of 3 into 4 characters. 15 bytes give 16 and then 24; 16 bytes give 32 and
    // then 44; 1000 bytes give 1008 and then 1344. Lengths count UTF-8 bytes, not characters.
    const Case cases[] = {
        {"", 24},
        {std::string(15, 'a'), 24},
        {std::string(16, 'b'), 44},
        {std::string(17, 'c'), 44},
        {"\u8d26\u53f7\u4e00\u4e8c\u4e09", 24},            // 15 UTF-8 bytes
        {"\U0001F600\U0001F3AE\U0001F600\U0001F3AE", 44},  // 16 UTF-8 bytes
        {std::string(1000, 'z'), 1344},
    };
    for (const Case& c : cases) {
        const std::string cipher = BaseUtil::EncryptStr(c.plain);
        EXPECT_EQ(cipher.size(), c.base64Length) << c.plain.size() << " bytes";
        EXPECT_EQ(BaseUtil::DecryptStr(cipher), c.plain);
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BaseUtilTest, UndecipherableTextsGiveEmptyAndOneExceptionLine) {
    // A well-formed single block, so it passes the Base64 and length checks and fails only at the
    // padding. A wrong key is noticed just by the padding bytes it happens to produce; other
    // literals here could decipher to garbage without an error.
    const std::string otherKeyCipher =
        Crypto::Base64::Encode(Crypto::Aes::EncryptCbc("0123456789abcdef", "4071826395048172", "account-77"));
    const std::optional<std::string> cases[] = {
        "not base64!",
        "AQIDBAU=",                  // five bytes: not a whole block
        "",                          // no block at all
        "AAAAAAAAAAAAAAAAAAAAAA==",  // one zero block: bad padding
        otherKeyCipher,              // another key: bad padding
        std::nullopt,
    };
    for (const auto& text : cases) {
        // Clearing per text ties the single line to this case alone.
        log.Clear();
        EXPECT_EQ(BaseUtil::DecryptStr(text), "") << text.value_or("<absent>");
        EXPECT_EQ(ExceptionLines(), 1) << text.value_or("<absent>");
        EXPECT_FALSE(log.AnyContains("account-77"));
    }
}

TEST_F(BaseUtilTest, EncryptingNoTextGivesEmptyAndOneExceptionLine) {
    // Absent text is an error, unlike the empty text above, which enciphers normally.
    EXPECT_EQ(BaseUtil::EncryptStr(std::nullopt), "");
    EXPECT_EQ(ExceptionLines(), 1);
}

TEST_F(BaseUtilTest, LoadDecryptStringTellsMissingFromUndecipherable) {
    const std::string valid = BaseUtil::EncryptStr("player-42");
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
        int exceptionLines;
    };
    // An absent key and a stored empty string both count as missing: the default comes back and
    // nothing is logged. Stored text that cannot be deciphered gives empty text instead of the
    // default, plus one line.
    const Case cases[] = {
        {std::nullopt, "fallback", 0}, {"", "fallback", 0},     {"garbage", "", 1},
        {"AQIDBAU=", "", 1},           {valid, "player-42", 0},
    };
    for (const Case& c : cases) {
        // Without this, a value from an earlier case would still be stored when the key is meant
        // to be absent.
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored) Engine::PlayerPrefs::SetString(kAccountKey, *c.stored);
        log.Clear();
        EXPECT_EQ(BaseUtil::LoadDecryptString(kAccountKey, "fallback"), c.expected)
            << c.stored.value_or("<absent>");
        EXPECT_EQ(ExceptionLines(), c.exceptionLines) << c.stored.value_or("<absent>");
    }
}

TEST_F(BaseUtilTest, SaveEncryptStringStoresTheCipherText) {
    BaseUtil::SaveEncryptString(kAccountKey, "abc");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kAccountKey, "?"), "i/1mxqcXKExgKWYq5egM2Q==");
    EXPECT_EQ(BaseUtil::LoadDecryptString(kAccountKey, ""), "abc");
    // Saving absent text replaces the cipher with an empty string. The "?" default proves that the
    // key still exists, since a missing key would return "?".
    BaseUtil::SaveEncryptString(kAccountKey, std::nullopt);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kAccountKey, "?"), "");
}

TEST_F(BaseUtilTest, PlainStringsPassThrough) {
    EXPECT_EQ(BaseUtil::GetString("k", "d"), "d");
    BaseUtil::SetString("k", "v");
    EXPECT_EQ(BaseUtil::GetString("k", "d"), "v");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("k", ""), "v");
}

TEST_F(BaseUtilTest, OtherValidSettingsAreUsed) {
    // Keys of 24 and 32 bytes select AES-192 and AES-256; the IV stays at one block of 16 bytes.
    const std::pair<std::string, std::string> settingsCases[] = {
        {"0123456789abcdef01234567", "abcdefghijklmnop"},
        {"0123456789abcdef0123456789abcdef", "4071826395048172"},
    };
    for (const auto& [key, iv] : settingsCases) {
        CipherSettings::Set(key, iv);
        // Makes the next cipher call read the settings just stored.
        BaseUtil::ResetForTests();
        const std::string cipher = BaseUtil::EncryptStr("abc");
        EXPECT_EQ(cipher, Crypto::Base64::Encode(Crypto::Aes::EncryptCbc(key, iv, "abc")));
        EXPECT_EQ(BaseUtil::DecryptStr(cipher), "abc");
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BaseUtilTest, InvalidSettingsRefuseEveryCallAndNeverOverwriteAStoredValue) {
    // Has to be enciphered before the loop installs settings under which EncryptStr returns
    // nothing.
    const std::string stored = BaseUtil::EncryptStr("player-42");
    Engine::PlayerPrefs::SetString(kAccountKey, stored);
    struct Case {
        std::string key;
        std::string iv;
    };
    // The first key has 15 bytes and the second IV has 14, while the last case fails on both
    // counts, so 1, 1 and 2 setting lines are expected. The formula below accepts only 16-byte
    // keys; a case with a 24- or 32-byte key would need it widened.
    const Case cases[] = {
        {"only15bytes-key", "4071826395048172"},
        {"RvKwTplEnoBadQux", "40718263950481"},
        {"", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        CipherSettings::Set(c.key, c.iv);
        BaseUtil::ResetForTests();
        log.Clear();
        EXPECT_EQ(BaseUtil::EncryptStr("secret-plain"), "");
        EXPECT_EQ(BaseUtil::DecryptStr(stored), "");
        // A refused save leaves the old cipher in place, whereas saving absent text under valid
        // settings overwrites it.
        BaseUtil::SaveEncryptString(kAccountKey, "secret-plain");
        EXPECT_EQ(Engine::PlayerPrefs::GetString(kAccountKey, ""), stored) << "the stored value stays";
        EXPECT_EQ(BaseUtil::LoadDecryptString(kAccountKey, "d"), "");
        // The settings are reported once, at the first use; each refused call adds its own line.
        const int settingLines = (c.key.size() == 16 ? 0 : 1) + (c.iv.size() == 16 ? 0 : 1);
        EXPECT_EQ(log.Count(LogType::Error, "BaseUtil: the cipher"), settingLines);
        // One line each from EncryptStr, DecryptStr, SaveEncryptString and LoadDecryptString.
        EXPECT_EQ(ExceptionLines(), 4);
        for (const std::string& secret :
             {c.key, c.iv, std::string("secret-plain"), std::string("player-42")}) {
            // Every string contains the empty string, so an empty secret would fail the check on
            // any log line.
            if (!secret.empty()) {
                EXPECT_FALSE(log.AnyContains(secret)) << secret;
            }
        }
    }
}

TEST_F(BaseUtilTest, TheCipherKeepsTheSettingsOfItsFirstUse) {
    const std::string before = BaseUtil::EncryptStr("abc");
    // With no ResetForTests after it, this changes CipherSettings but not the cipher already in
    // use. The unusable pair further down is ignored in the same way.
    CipherSettings::Set("0123456789abcdef", "abcdefghijklmnop");
    EXPECT_EQ(BaseUtil::EncryptStr("abc"), before);
    CipherSettings::Set("bad", "bad");
    EXPECT_EQ(BaseUtil::DecryptStr(before), "abc");
}

TEST_F(BaseUtilTest, GetOSMapsTheEnginePlatformCodes) {
    // Written as raw numbers to fix the numeric codes themselves; unmapped codes, negative ones
    // included, fall back to "other".
    const std::pair<int, std::string> cases[] = {
        {0, "mac"},    {1, "mac"},    {2, "windows"}, {7, "windows"}, {8, "ios"},   {11, "android"},
        {13, "linux"}, {16, "linux"}, {17, "webgl"},  {3, "other"},   {6, "other"}, {9, "other"},
        {12, "other"}, {15, "other"}, {18, "other"},  {-1, "other"},
    };
    for (const auto& [code, expected] : cases) {
        settings.platform = static_cast<Engine::RuntimePlatform>(code);
        ApplySettings();
        EXPECT_EQ(BaseUtil::GetOS(), expected) << code;
    }
}

TEST_F(BaseUtilTest, GetDeviceModelIsTheEngineText) {
    settings.deviceModel = "Acme Phone X";
    ApplySettings();
    EXPECT_EQ(BaseUtil::GetDeviceModel(), "Acme Phone X");
}

TEST_F(BaseUtilTest, GetTimeStampRoundsHalvesToEven) {
    // Seconds are scaled to milliseconds, and ties go to the even neighbour: 0.5 ms gives 0, while
    // 1.5 ms and 2.5 ms both give 2. Present-day values such as 1767225600250 need 64 bits.
    const std::pair<double, int64_t> cases[] = {
        {0.0, 0}, {0.0005, 0}, {0.0015, 2}, {0.0025, 2}, {0.0006, 1}, {1767225600.25, 1767225600250},
    };
    for (const auto& [wallClock, expected] : cases) {
        Engine::Time::UseVirtualClock(wallClock);
        EXPECT_EQ(BaseUtil::GetTimeStamp(), expected) << wallClock;
    }
    EXPECT_EQ(BaseUtil::UnixEpoch.Ticks(), Engine::DateTime::UnixEpochTicks);
    EXPECT_EQ(BaseUtil::UnixEpoch.Kind(), Engine::DateTimeKind::Unspecified);
}

}  // namespace
}  // namespace ThirdParty
