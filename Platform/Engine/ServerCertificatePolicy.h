#pragma once

// The process-wide policy that decides whether a TLS server certificate is accepted. Every HTTPS
// client of the process asks `Accepts` once the TLS library has verified the server's chain,
// host name and validity period and reported what it found as `SslPolicyErrors`.
//
// One optional validation callback may be installed (the platform wrapper installs one at
// start-up). The callback can only make the policy stricter: a certificate with any policy
// error is refused whatever the callback answers, so no code can install an accept-all policy.
// A callback that raises refuses the certificate.
//
//   Engine::ServerCertificatePolicy::SetValidationCallback(
//       [](const Engine::ServerCertificateCheck& check) { return check.policyErrors ==
//       Engine::SslPolicyErrors::None; });
//   if (!Engine::ServerCertificatePolicy::Accepts({host, errors})) { fail the request }
//
// Threading: `Accepts` may be called from any thread; the callback runs on the caller's thread
// without the policy's lock held. Install and reset on the main thread.

#include <functional>
#include <string>

namespace Engine {

// What the TLS verification found wrong with a server certificate; a set of flags.
enum class SslPolicyErrors : unsigned {
    None = 0,
    // The server sent no certificate.
    RemoteCertificateNotAvailable = 1,
    // The certificate does not name the host that was asked for.
    RemoteCertificateNameMismatch = 2,
    // The chain does not lead to a trusted root, or a certificate in it is expired or not yet valid.
    RemoteCertificateChainErrors = 4,
};

constexpr SslPolicyErrors operator|(SslPolicyErrors a, SslPolicyErrors b) {
    return static_cast<SslPolicyErrors>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One certificate decision: the host the client connected to and the verification result.
struct ServerCertificateCheck {
    std::string host;
    SslPolicyErrors policyErrors = SslPolicyErrors::None;
};

class ServerCertificatePolicy {
public:
    using Callback = std::function<bool(const ServerCertificateCheck&)>;

    // Replaces the installed callback; an empty one removes it.
    static void SetValidationCallback(Callback callback);
    static bool HasValidationCallback();

    // True only when the platform found no policy error and the callback (if any) agrees.
    static bool Accepts(const ServerCertificateCheck& check);

    // Removes the callback.
    static void ResetForTests();
};

}  // namespace Engine
