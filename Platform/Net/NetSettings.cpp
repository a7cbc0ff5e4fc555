/*
 * Keeps the process's one settings object in a function-local static, built on first use, and
 * registers a reset that puts the defaults back.
 */
#include "Platform/Net/NetSettings.h"

#include <utility>

#include "Platform/Engine/ResetRegistration.h"

namespace Net {

namespace {
NetSettings& Slot() {
    static NetSettings settings;
    return settings;
}
}  // namespace

const NetSettings& NetSettings::Current() { return Slot(); }

// Replaces every field, so to change just one, start from a copy of Current.
void NetSettings::Set(NetSettings settings) { Slot() = std::move(settings); }

void NetSettings::ResetForTests() { Slot() = NetSettings{}; }

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "NetSettings",
                                       &NetSettings::ResetForTests};
}  // namespace

}  // namespace Net
