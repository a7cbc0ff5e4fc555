/*
 * Builds a small certificate world with OpenSSL: two CAs, and a set of server certificates that
 * each get a fresh key. One routine makes CAs and leaves alike, steered by a profile and an
 * issuer, and a table in Create pairs each leaf with its signer and its output paths. The CAs must
 * exist before the leaves they sign. OpenSSL objects are held by owning pointers, so an exception
 * part-way releases them.
 */
#include "tests/support/Net/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace TestSupport {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns a failed OpenSSL or file step into an exception at once, so that a broken certificate does
// not surface later as a puzzling handshake error.
void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key generation failed");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    // The context tells OpenSSL which certificates to read when a value is computed: "hash" uses
    // the subject's public key, and "keyid" copies the key identifier of the issuer.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "extension failed");
    // The certificate stores a copy, so the extension is still owned here and is freed below.
    // Position -1 appends it.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

constexpr long kDay = 86400;

// What one certificate says: its name, the hosts it names (a subject-alternative-name list, empty
// for a CA) and when it is valid, in seconds from now.
struct Profile {
    const char* commonName;
    const char* alternativeNames;
    long notBeforeSeconds = -kDay;
    // 315360000 seconds, which fits even a 32-bit long. Years count as 365 days, so the end falls
    // slightly short of ten calendar years.
    long notAfterSeconds = 10L * 365 * kDay;
};

// A certificate for `subjectKey`, signed by `issuerKey` (issuer null: self-signed). The default
// validity runs from a day ago for ten years, so the real clock is always inside.
Cert MakeCertificate(const Profile& profile, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey,
                     long serial) {
    // The host list alone decides the kind: a CA profile names no hosts, and a profile with any
    // hosts becomes a server certificate.
    const bool ca = *profile.alternativeNames == '\0';
    Cert cert(X509_new());
    Require(cert != nullptr, "X509_new failed");
    // The version field counts from zero, so 2 means X.509 version 3, the version that permits
    // extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Both limits are offsets from the current time. The expired profile, for example, runs from
    // 2592000 seconds ago to 86400 seconds ago.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), profile.notBeforeSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), profile.notAfterSeconds);
    // The key must be in place before the extensions are added, because the subject key identifier
    // is a hash of it.
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(profile.commonName), -1, -1, 0);
    // A self-signed certificate is its own issuer, so its subject name has to be filled in before
    // it is copied to the issuer field below.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // Leaves signed by this CA copy this identifier into their authority key identifier, which
        // would fail without it.
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, profile.alternativeNames);
        // A self-signed leaf has no issuer key identifier to point at.
        if (issuer != nullptr) AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers everything set above; a later change would
    // invalidate it. The call returns the signature's length, or 0 on failure.
    Require(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing failed");
    return cert;
}

void WriteCertificate(const std::filesystem::path& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a certificate");
    // The result is kept until the file is closed, so a failed write does not leak the handle when
    // Require throws.
    const bool ok = PEM_write_X509(file, cert) == 1;
    std::fclose(file);
    Require(ok, "cannot write a certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a key");
    // No cipher and no passphrase are given, so the key is stored unencrypted and a server can
    // load it without a prompt.
    const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    Require(ok, "cannot write a key");
}

}  // namespace

TestCertificates TestCertificates::Create(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    TestCertificates result;
    result.caFile = folder / "ca.pem";

    constexpr const char* kLoopback = "IP:127.0.0.1,DNS:localhost";
    const Key caKey = NewKey();
    const Cert ca = MakeCertificate({"Launcher Test CA", ""}, caKey.get(), nullptr, caKey.get(), 1);
    const Key otherCaKey = NewKey();
    const Cert otherCa =
        MakeCertificate({"Untrusted Test CA", ""}, otherCaKey.get(), nullptr, otherCaKey.get(), 3);
    // Only this CA reaches the disk. The second one lives just long enough to sign the rogue leaf,
    // so a client that trusts caFile alone finds no path to it.
    WriteCertificate(result.caFile, ca.get());

    // Each row describes one leaf, and the last two pointers lead into the result, so the loop
    // fills the right members without a branch per kind.
    const struct {
        const char* name;
        Profile profile;
        // Null: the certificate signs itself.
        X509* issuer;
        // Null in the self-signed row, as that leaf's key does not exist until the loop makes it;
        // the loop then passes the leaf's own key instead.
        EVP_PKEY* issuerKey;
        std::filesystem::path* certificate;
        std::filesystem::path* key;
    } leaves[] = {
        {"server",
         {"127.0.0.1", kLoopback},
         ca.get(),
         caKey.get(),
         &result.serverCertificate,
         &result.serverKey},
        {"rogue",
         {"127.0.0.1", kLoopback},
         otherCa.get(),
         otherCaKey.get(),
         &result.rogueCertificate,
         &result.rogueKey},
        {"expired",
         {"127.0.0.1", kLoopback, -30 * kDay, -kDay},
         ca.get(),
         caKey.get(),
         &result.expiredCertificate,
         &result.expiredKey},
        {"not-yet-valid",
         {"127.0.0.1", kLoopback, kDay, 30 * kDay},
         ca.get(),
         caKey.get(),
         &result.notYetValidCertificate,
         &result.notYetValidKey},
        {"self-signed",
         {"127.0.0.1", kLoopback},
         nullptr,
         nullptr,
         &result.selfSignedCertificate,
         &result.selfSignedKey},
        {"wrong-host",
         {"other.invalid", "DNS:other.invalid"},
         ca.get(),
         caKey.get(),
         &result.wrongHostCertificate,
         &result.wrongHostKey},
    };
    // The six leaves take serials 10 to 15, clear of the CAs' 1 and 3, so no issuer uses a number
    // twice.
    long serial = 10;
    for (const auto& leaf : leaves) {
        const Key key = NewKey();
        const Cert cert = MakeCertificate(leaf.profile, key.get(), leaf.issuer,
                                          leaf.issuer != nullptr ? leaf.issuerKey : key.get(), serial++);
        *leaf.certificate = folder / (std::string(leaf.name) + ".pem");
        *leaf.key = folder / (std::string(leaf.name) + ".key");
        // The certificate and its private key are written from the same iteration, since a server
        // can only use them as a matching pair.
        WriteCertificate(*leaf.certificate, cert.get());
        WriteKey(*leaf.key, key.get());
    }
    return result;
}

}  // namespace TestSupport
