#pragma once

// The makers' small device-side utilities: a string cipher (AES-CBC with PKCS7 padding over the
// text's UTF-8 bytes, Base64 out), enciphered and plain string preferences, the operating
// system's name for analytics, the device model and a millisecond time stamp.
//
//   BaseUtil::SaveEncryptString("mossbrewaccountid", accountId);
//   std::string id = BaseUtil::LoadDecryptString("mossbrewaccountid", "");
//
// The cipher's key and IV come from CipherSettings and are read once, at the first encryption
// or decryption; the cipher then stays as built for the process. Settings of the wrong size
// are reported once at error level (sizes only, never the values) and every later encryption
// and decryption is refused: the calls give "" and SaveEncryptString leaves the stored value as
// it was rather than overwrite it with "".
//
// EncryptStr and DecryptStr never raise: a failure (no text, not Base64, a length that is not a
// whole number of blocks, bad padding) is written to the engine log's exception channel without
// any key, IV or plaintext, and "" is returned. LoadDecryptString gives the default for a missing
// or empty stored value but "" for one that does not decrypt.
//
// Threading: main thread (the preferences are main-thread only); the cipher itself is safe from
// any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/DateTime.h"

namespace ThirdParty {

class BaseUtil {
public:
    BaseUtil() = default;

    // 1970-01-01 00:00:00, no zone attached.
    static inline const Engine::DateTime UnixEpoch{Engine::DateTime::UnixEpochTicks};

    static std::string EncryptStr(std::optional<std::string_view> encryptStr);
    static std::string DecryptStr(std::optional<std::string_view> decryptStr);

    // Stores EncryptStr(value) under `key`. An absent value stores ""; a refused or failed
    // encryption leaves the stored value unchanged.
    static void SaveEncryptString(const std::string& key, std::optional<std::string_view> value);
    static std::string LoadDecryptString(const std::string& key, const std::string& defaultValue);

    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);

    // "mac", "windows", "ios", "android", "linux", "webgl" or "other", from the engine's platform.
    static std::string GetOS();
    static std::string GetDeviceModel();
    // Milliseconds since 1970-01-01 00:00:00 UTC, to the nearest millisecond, halves to even.
    static int64_t GetTimeStamp();

    // Drops the built cipher, so the next use reads CipherSettings again (tests).
    static void ResetForTests();

private:
    struct Cipher;
    static std::shared_ptr<const Cipher> Setting();
    static std::shared_ptr<const Cipher>& CachedCipher();
    // The Base64 ciphertext, or nullopt after logging why there is none.
    static std::optional<std::string> TryEncrypt(std::string_view plain);
};

}  // namespace ThirdParty
