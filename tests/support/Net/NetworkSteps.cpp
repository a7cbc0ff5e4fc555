/*
 * Drives the player and the network together by alternating one engine frame with a wait for
 * network activity. The predicate is tested before the deadline, so a condition that already holds
 * succeeds even with a limit of zero.
 */
#include "tests/support/Net/NetworkSteps.h"

#include <chrono>

#include "Platform/Engine/Player.h"
#include "Platform/Net/NetworkPump.h"

namespace TestSupport {

bool StepUntil(const std::function<bool()>& predicate, double realLimitSeconds, double deltaSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimitSeconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Engine::Player::Instance().Step(deltaSeconds);
        // Tested again straight after the frame, so a condition the frame has just met returns
        // without another network wait.
        if (predicate()) break;
        Net::NetworkPump::WaitForActivity(20);
    }
    return true;
}

bool RunUntilNetworkIdle(double realLimitSeconds) {
    return StepUntil([] { return !Net::NetworkPump::Instance().HasTransfers(); }, realLimitSeconds);
}

}  // namespace TestSupport
