/*
 * Encrypts and decrypts short strings, keeps them in the engine's preferences, and answers a few
 * questions about the device and the clock. Encryption runs from TryEncrypt through Setting to AES
 * and then Base64; DecryptStr takes the same steps backwards. Both directions share one lazily
 * built cipher behind a mutex. Standard exceptions raised along the way are logged and turned into
 * an empty result, so callers see a value and not an error.
 */
#include "ThirdParty/Util/BaseUtil.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Bytes.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Util/CipherSettings.h"

namespace ThirdParty {

// Once cached this is reached only through pointers to const, so threads can read it without the
// lock. When usable is false, both strings are empty.
struct BaseUtil::Cipher {
    bool usable = false;
    std::string key;
    std::string iv;
};

namespace {

// A function-local static is built on first call, so the mutex exists even if the cipher is used
// during static initialisation.
std::mutex& CipherMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsAesKeySize(size_t size) { return size == 16 || size == 24 || size == 32; }

void LogFailure(const std::exception& error) { Engine::Debug::LogException(error); }

}  // namespace

std::shared_ptr<const BaseUtil::Cipher>& BaseUtil::CachedCipher() {
    static std::shared_ptr<const Cipher> cipher;
    return cipher;
}

// Returns a shared pointer and not a reference, so a caller in the middle of an encryption keeps
// its cipher alive when ResetForTests drops the cached one.
std::shared_ptr<const BaseUtil::Cipher> BaseUtil::Setting() {
    // Held across the whole build, so two threads arriving first cannot both build and report. The
    // mutex is not recursive: nothing called from here may come back into Setting.
    std::lock_guard lock(CipherMutex());
    std::shared_ptr<const Cipher>& cached = CachedCipher();
    if (cached) return cached;
    auto cipher = std::make_shared<Cipher>();
    cipher->key = CipherSettings::Key();
    cipher->iv = CipherSettings::Iv();
    const bool keyOk = IsAesKeySize(cipher->key.size());
    const bool ivOk = cipher->iv.size() == Crypto::Aes::kBlockSize;
    // Both sizes are checked before either is reported, so one run can log a bad key and a bad IV
    // together.
    cipher->usable = keyOk && ivOk;
    if (!keyOk) {
        Engine::Debug::LogError(fmt::format(
            "BaseUtil: the cipher key setting is {} bytes long, not 16, 24 or 32; encryption is refused",
            cipher->key.size()));
    }
    if (!ivOk) {
        Engine::Debug::LogError(
            fmt::format("BaseUtil: the cipher IV setting is {} bytes long, not 16; encryption is refused",
                        cipher->iv.size()));
    }
    if (!cipher->usable) {
        cipher->key.clear();
        cipher->iv.clear();
    }
    // An unusable cipher is cached as well. That keeps the size errors from being logged again on
    // later calls, and corrected settings are not noticed until the cache is reset.
    cached = std::move(cipher);
    return cached;
}

void BaseUtil::ResetForTests() {
    std::lock_guard lock(CipherMutex());
    CachedCipher().reset();
}

// Keeps failure distinct from a result, which EncryptStr flattens to an empty string.
// SaveEncryptString relies on that difference to decide whether to write.
std::optional<std::string> BaseUtil::TryEncrypt(std::string_view plain) {
    try {
        const std::shared_ptr<const Cipher> cipher = Setting();
        if (!cipher->usable)
            throw std::runtime_error("EncryptStr: the cipher settings are invalid; nothing was encrypted");
        // With PKCS7 padding the ciphertext is always longer than the text: 5 bytes pad to 16 and
        // become 24 Base64 characters, while 16 bytes pad to 32 and become 44.
        return Crypto::Base64::Encode(Crypto::Aes::EncryptCbc(cipher->key, cipher->iv, plain));
    } catch (const std::exception& error) {
        LogFailure(error);
    }
    return std::nullopt;
}

std::string BaseUtil::EncryptStr(std::optional<std::string_view> encryptStr) {
    if (!encryptStr) {
        // The exception is built only to be logged, not thrown, so a missing text shows up in the
        // same channel as the other failures.
        LogFailure(std::invalid_argument("EncryptStr: no text to encrypt"));
        return {};
    }
    return TryEncrypt(*encryptStr).value_or(std::string());
}

std::string BaseUtil::DecryptStr(std::optional<std::string_view> decryptStr) {
    try {
        if (!decryptStr) throw std::invalid_argument("DecryptStr: no text to decrypt");
        const std::shared_ptr<const Cipher> cipher = Setting();
        if (!cipher->usable)
            throw std::runtime_error("DecryptStr: the cipher settings are invalid; nothing was decrypted");
        // Decode reports bad Base64 through an empty optional, which the next line turns into an
        // exception so that it joins the common failure path.
        const std::optional<std::vector<uint8_t>> bytes = Crypto::Base64::Decode(*decryptStr);
        if (!bytes) throw std::invalid_argument("DecryptStr: the text is not Base64");
        const std::vector<uint8_t> plain =
            Crypto::Aes::DecryptCbc(Crypto::AsBytes(cipher->key), Crypto::AsBytes(cipher->iv), *bytes);
        return Engine::Utf8::Decode(std::span<const uint8_t>(plain));
    } catch (const std::exception& error) {
        LogFailure(error);
    }
    return {};
}

void BaseUtil::SaveEncryptString(const std::string& key, std::optional<std::string_view> value) {
    if (!value) {
        // EncryptStr logs the absent value and returns an empty string, so this branch clears the
        // entry and leaves a trace in the log.
        SetString(key, EncryptStr(value));
        return;
    }
    // A refused or failed encryption keeps what is stored: "" would erase it for good.
    if (std::optional<std::string> cipher = TryEncrypt(*value)) SetString(key, *cipher);
}

// Saving an empty text still stores a full padded block, 24 Base64 characters, so it loads back as
// an empty string and not as the default. The default itself is returned as given, never
// decrypted.
std::string BaseUtil::LoadDecryptString(const std::string& key, const std::string& defaultValue) {
    const std::string stored = GetString(key, "");
    if (stored.empty()) return defaultValue;
    return DecryptStr(stored);
}

void BaseUtil::SetString(const std::string& key, const std::string& value) {
    Engine::PlayerPrefs::SetString(key, value);
}

std::string BaseUtil::GetString(const std::string& key, const std::string& defaultValue) {
    return Engine::PlayerPrefs::GetString(key, defaultValue);
}

std::string BaseUtil::GetOS() {
    // Matches on the engine's numeric platform values, and some names cover two of them: 2 and 7
    // both give "windows". A number not listed falls to "other".
    switch (static_cast<int>(Engine::Application::platform())) {
        case 0:
        case 1:
            return "mac";
        case 2:
        case 7:
            return "windows";
        case 8:
            return "ios";
        case 11:
            return "android";
        case 13:
        case 16:
            return "linux";
        case 17:
            return "webgl";
        default:
            return "other";
    }
}

std::string BaseUtil::GetDeviceModel() { return Engine::Application::deviceModel(); }

// The time is split into a whole part and a fraction from 0 up to 1. For 2.5 the floor 2 is even
// and stays 2; for 3.5 the floor 3 is odd and becomes 4.
int64_t BaseUtil::GetTimeStamp() {
    const double milliseconds = (Engine::DateTime::UtcNow() - UnixEpoch).TotalMilliseconds();
    // Round half to even by hand, so the result never depends on the floating-point rounding mode.
    const double floor = std::floor(milliseconds);
    const double fraction = milliseconds - floor;
    double rounded = floor;
    // Testing the remainder against zero, not against 1, also covers times before the epoch:
    // fmod(-1, 2) is -1, so -0.5 rounds to 0.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
    return static_cast<int64_t>(rounded);
}

}  // namespace ThirdParty

namespace {

// Constructed during static initialisation; it hands the engine the function that drops the cached
// cipher.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "BaseUtil",
                                       &ThirdParty::BaseUtil::ResetForTests};

}  // namespace
