#include "tools/Ed25519Signer.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "Platform/Crypto/Base64.h"

namespace Tools {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
struct ContextFreer {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct DigestContextFreer {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

[[noreturn]] void Fail(const std::string& what) {
    ERR_clear_error();
    throw std::runtime_error(what);
}

}  // namespace

Ed25519Signer Ed25519Signer::Generate() {
    std::unique_ptr<EVP_PKEY_CTX, ContextFreer> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1) {
        Fail("cannot generate an Ed25519 key");
    }
    return Ed25519Signer(key);
}

Ed25519Signer Ed25519Signer::LoadPrivateKey(const std::filesystem::path& file) {
    std::unique_ptr<FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) Fail("cannot open the private key " + file.string());
    EVP_PKEY* key = PEM_read_PrivateKey(in.get(), nullptr, nullptr, nullptr);
    if (key == nullptr) Fail("not a PEM private key: " + file.string());
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        Fail("not an Ed25519 key: " + file.string());
    }
    return Ed25519Signer(key);
}

Ed25519Signer::Ed25519Signer(Ed25519Signer&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }

Ed25519Signer& Ed25519Signer::operator=(Ed25519Signer&& other) noexcept {
    if (this != &other) {
        EVP_PKEY_free(key_);
        key_ = other.key_;
        other.key_ = nullptr;
    }
    return *this;
}

Ed25519Signer::~Ed25519Signer() { EVP_PKEY_free(key_); }

void Ed25519Signer::SavePrivateKey(const std::filesystem::path& file) const {
    // Created with owner-only permissions from the start, so the key is never readable by others.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create the private key file " + file.string());
    std::unique_ptr<FILE, FileCloser> out(::fdopen(fd, "wb"));
    if (!out) {
        ::close(fd);
        Fail("cannot create the private key file " + file.string());
    }
    if (PEM_write_PrivateKey(out.get(), key_, nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        std::fflush(out.get()) != 0) {
        Fail("cannot write the private key file " + file.string());
    }
}

std::vector<uint8_t> Ed25519Signer::PublicKey() const {
    std::vector<uint8_t> raw(32);
    size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(key_, raw.data(), &size) != 1 || size != raw.size()) {
        Fail("cannot read the public key");
    }
    return raw;
}

std::string Ed25519Signer::PublicKeyBase64() const { return Crypto::Base64::Encode(PublicKey()); }

std::vector<uint8_t> Ed25519Signer::Sign(std::span<const uint8_t> message) const {
    std::unique_ptr<EVP_MD_CTX, DigestContextFreer> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_) != 1) {
        Fail("cannot set up signing");
    }
    static constexpr uint8_t kNothing = 0;
    const uint8_t* data = message.empty() ? &kNothing : message.data();
    std::vector<uint8_t> signature(64);
    size_t size = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &size, data, message.size()) != 1 ||
        size != signature.size()) {
        Fail("cannot sign");
    }
    return signature;
}

}  // namespace Tools
