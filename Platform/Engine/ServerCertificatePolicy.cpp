/*
 * Keeps one optional callback behind a mutex and combines its answer with the errors that TLS
 * verification reported. `Accepts` refuses on a reported error before it looks at the callback,
 * and with no callback installed it accepts a check that has no errors. The constant at the end
 * hands the reset function to `ResetRegistration`.
 */
#include "Platform/Engine/ServerCertificatePolicy.h"

#include <fmt/format.h>

#include <exception>
#include <mutex>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

struct PolicyState {
    std::mutex mutex;
    ServerCertificatePolicy::Callback callback;
};

PolicyState& State() {
    static PolicyState state;
    return state;
}

}  // namespace

void ServerCertificatePolicy::SetValidationCallback(Callback callback) {
    std::lock_guard lock(State().mutex);
    State().callback = std::move(callback);
}

bool ServerCertificatePolicy::HasValidationCallback() {
    std::lock_guard lock(State().mutex);
    return static_cast<bool>(State().callback);
}

bool ServerCertificatePolicy::Accepts(const ServerCertificateCheck& check) {
    // The platform's verdict comes first and cannot be overruled.
    if (check.policyErrors != SslPolicyErrors::None) return false;
    // The copy is called after the lock is released, so a callback may itself call
    // `SetValidationCallback` without deadlocking on the non-recursive mutex. A replacement
    // installed meanwhile affects only later checks.
    Callback callback;
    {
        std::lock_guard lock(State().mutex);
        callback = State().callback;
    }
    if (!callback) return true;
    try {
        return callback(check);
    } catch (const std::exception& error) {
        Debug::LogError(
            fmt::format("Certificate validation callback raised for {}: {}", check.host, error.what()));
    } catch (...) {
        Debug::LogError(fmt::format("Certificate validation callback raised for {}", check.host));
    }
    return false;
}

void ServerCertificatePolicy::ResetForTests() {
    std::lock_guard lock(State().mutex);
    State().callback = nullptr;
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "ServerCertificatePolicy",
                                       &Engine::ServerCertificatePolicy::ResetForTests};

}  // namespace
