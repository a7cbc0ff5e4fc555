/*
 * Turns a key text, a signature and manifest bytes into a decoded key, a yes or no, and a table of
 * files by name. The caller decodes the key, verifies the exact bytes and only then parses those
 * same bytes. Parse measures the nesting before it builds a JSON tree, then checks each value's
 * type and key set on the way down. Files gather in a local map that replaces the member only at
 * the end, so a refused manifest leaves no files behind.
 */
#include "Platform/Unpack/PackageManifest.h"

#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "Platform/Unpack/TOOLUnCompress.h"

namespace Unpack {

namespace {

// Gives -1 for anything outside the alphabet, "=" included, so padding in the middle of a key is
// refused.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Accepts lower case only, so a digest has a single accepted spelling.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The deepest nesting of arrays and objects, strings skipped; stops counting past the cap so a
// hostile text costs one pass.
bool NestingWithin(std::string_view text, int cap) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that \" does not end the string and
                // brackets after it stay uncounted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // A depth equal to the cap still passes: with a cap of 8 the ninth open bracket is
            // refused.
            if (++depth > cap) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Only depth is judged here; unbalanced or mismatched brackets are left to the parser.
    return true;
}

bool HasExactKeys(const nlohmann::json& object, std::initializer_list<const char*> keys) {
    // Equal counts plus the presence of each listed key rule out extra keys, provided the list
    // itself has no repeats.
    if (!object.is_object() || object.size() != keys.size()) return false;
    for (const char* key : keys) {
        if (!object.contains(key)) return false;
    }
    return true;
}

bool ParseDigest(const nlohmann::json& value, PackageManifest::Digest& digest) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    // Two digits a byte, so 64 characters for 32 bytes; this also keeps the indexing below in
    // range.
    if (text.size() != digest.size() * 2) return false;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "9f" becomes 9 << 4 | 15, which is 159.
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// These deleters let unique_ptr release the OpenSSL objects on each return path of Verify.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// Bytes are written to key as they are decoded, so its contents count only after FC_OK.
int PackageManifest::DecodePublicKey(const char* text, Key& key) noexcept {
    if (text == nullptr) return FC_ERR_NO_KEY;
    std::string_view view(text);
    while (!view.empty() && IsSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && IsSpace(view.back())) view.remove_suffix(1);
    // 32 bytes are 43 characters and one "=".
    if (view.size() != 44 || view[43] != '=') return FC_ERR_NO_KEY;
    uint32_t bits = 0;
    int pending = 0;
    size_t out = 0;
    for (size_t i = 0; i < 43; ++i) {
        const int value = Base64Value(view[i]);
        if (value < 0) return FC_ERR_NO_KEY;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        pending += 6;
        // Each character adds 6 bits and at most one byte falls out. 43 characters carry 258 bits:
        // 32 bytes and 2 bits over, so out cannot run past the key.
        if (pending >= 8) {
            pending -= 8;
            key[out++] = static_cast<uint8_t>(bits >> pending);
            // Keeps just the bits not yet written, which is what the final zero test relies on.
            bits &= (1u << pending) - 1;
        }
    }
    // The two bits left over must be zero, so that one key has one text.
    if (out != key.size() || bits != 0) return FC_ERR_NO_KEY;
    return FC_OK;
}

// An OpenSSL failure also answers false, so the caller cannot tell it from a wrong signature.
bool PackageManifest::Verify(const Key& key, std::string_view message, std::string_view signature) noexcept {
    if (signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, KeyFree> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    if (!publicKey) return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context) return false;
    // The digest argument stays null because Ed25519 hashes internally; it also needs the whole
    // message in one call, hence no update step.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

// Use the accessors only after FC_OK, since resourceVersion_ is set before the file list has been
// checked.
int PackageManifest::Parse(std::string_view text) noexcept {
    try {
        resourceVersion_ = 0;
        files_.clear();
        if (!NestingWithin(text, kMaxDepth)) return FC_ERR_BAD_MANIFEST;
        // The false argument turns off parse exceptions: malformed text yields a discarded value,
        // tested next.
        const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (document.is_discarded()) return FC_ERR_BAD_MANIFEST;
        if (!HasExactKeys(document, {"resourceVersion", "files"})) return FC_ERR_BAD_MANIFEST;

        const nlohmann::json& version = document.at("resourceVersion");
        // Tested first because is_number_integer is true for unsigned values too. Values above
        // INT64_MAX are refused instead of wrapping to negative; negative numbers take the second
        // branch, and fractions such as 1.5 are refused.
        if (version.is_number_unsigned()) {
            if (version.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return FC_ERR_BAD_MANIFEST;
            resourceVersion_ = static_cast<int64_t>(version.get<uint64_t>());
        } else if (version.is_number_integer()) {
            resourceVersion_ = version.get<int64_t>();
        } else {
            return FC_ERR_BAD_MANIFEST;
        }

        const nlohmann::json& files = document.at("files");
        if (!files.is_array()) return FC_ERR_BAD_MANIFEST;
        std::map<std::string, File> parsed;
        for (const nlohmann::json& item : files) {
            if (!HasExactKeys(item, {"name", "size", "sha256"})) return FC_ERR_BAD_MANIFEST;
            const nlohmann::json& name = item.at("name");
            const nlohmann::json& size = item.at("size");
            // The parser stores negative and fractional numbers as other types, so this test
            // refuses them as sizes.
            if (!name.is_string() || !size.is_number_unsigned()) return FC_ERR_BAD_MANIFEST;
            File file;
            file.size = size.get<uint64_t>();
            if (!ParseDigest(item.at("sha256"), file.sha256)) return FC_ERR_BAD_MANIFEST;
            // emplace does not overwrite, so a repeated name reports false and refuses the whole
            // manifest.
            if (!parsed.emplace(name.get<std::string>(), file).second) return FC_ERR_BAD_MANIFEST;
        }
        files_ = std::move(parsed);
        return FC_OK;
    } catch (...) {
        // Only an allocation can throw here.
        files_.clear();
        return FC_ERR_INTERNAL;
    }
}

}  // namespace Unpack
