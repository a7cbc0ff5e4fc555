#pragma once

// A test CA and server certificates, made at test time in a folder (never committed): the
// server certificate is signed by the test CA and names 127.0.0.1 and localhost; the rogue one
// names the same hosts but is signed by a CA nobody trusts. The others are each wrong in one way
// a client must refuse: signed by the test CA but expired, or not valid before tomorrow, or
// naming only "other.invalid"; or naming 127.0.0.1 and localhost but signed by itself.
//
//   TestSupport::TestCertificates certs = TestSupport::TestCertificates::Create(folder);
//   Net::NetSettings settings; settings.caBundlePath = certs.caFile.string();
//   Net::NetSettings::Set(settings);

#include <filesystem>

namespace TestSupport {

struct TestCertificates {
    std::filesystem::path caFile;
    std::filesystem::path serverCertificate;
    std::filesystem::path serverKey;
    std::filesystem::path rogueCertificate;
    std::filesystem::path rogueKey;
    std::filesystem::path expiredCertificate;
    std::filesystem::path expiredKey;
    std::filesystem::path notYetValidCertificate;
    std::filesystem::path notYetValidKey;
    std::filesystem::path selfSignedCertificate;
    std::filesystem::path selfSignedKey;
    std::filesystem::path wrongHostCertificate;
    std::filesystem::path wrongHostKey;

    // Writes the files into `folder` (created when missing). Throws std::runtime_error when
    // OpenSSL fails.
    static TestCertificates Create(const std::filesystem::path& folder);
};

}  // namespace TestSupport
