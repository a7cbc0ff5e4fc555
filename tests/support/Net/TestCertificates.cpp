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

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key generation failed");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "extension failed");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `subjectKey`, signed by `issuerKey` (issuer null: self-signed).
Cert MakeCertificate(const char* commonName, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                     long serial) {
    Cert cert(X509_new());
    Require(cert != nullptr, "X509_new failed");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from a day ago for ten years, so the real clock is always inside.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 86400);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    Require(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing failed");
    return cert;
}

void WriteCertificate(const std::filesystem::path& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a certificate");
    const bool ok = PEM_write_X509(file, cert) == 1;
    std::fclose(file);
    Require(ok, "cannot write a certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a key");
    const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    Require(ok, "cannot write a key");
}

}  // namespace

TestCertificates TestCertificates::Create(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    TestCertificates result{folder / "ca.pem", folder / "server.pem", folder / "server.key",
                            folder / "rogue.pem", folder / "rogue.key"};

    const Key caKey = NewKey();
    const Cert ca = MakeCertificate("Launcher Test CA", caKey.get(), nullptr, caKey.get(), true, 1);
    const Key serverKey = NewKey();
    const Cert server = MakeCertificate("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), false, 2);

    const Key otherCaKey = NewKey();
    const Cert otherCa =
        MakeCertificate("Untrusted Test CA", otherCaKey.get(), nullptr, otherCaKey.get(), true, 3);
    const Key rogueKey = NewKey();
    const Cert rogue =
        MakeCertificate("127.0.0.1", rogueKey.get(), otherCa.get(), otherCaKey.get(), false, 4);

    WriteCertificate(result.caFile, ca.get());
    WriteCertificate(result.serverCertificate, server.get());
    WriteKey(result.serverKey, serverKey.get());
    WriteCertificate(result.rogueCertificate, rogue.get());
    WriteKey(result.rogueKey, rogueKey.get());
    return result;
}

}  // namespace TestSupport
