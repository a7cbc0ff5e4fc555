#pragma once

// A test CA and server certificates, made at test time in a folder (never committed): the
// server certificate is signed by the test CA and names 127.0.0.1 and localhost; the rogue one
// names the same hosts but is signed by a CA nobody trusts.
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

    // Writes the files into `folder` (created when missing). Throws std::runtime_error when
    // OpenSSL fails.
    static TestCertificates Create(const std::filesystem::path& folder);
};

}  // namespace TestSupport
