/*
 * Loads the two host addresses on first use and serves them from a process-wide slot. CHINA and
 * GLOBAL both go through Load, which fills the two values together, so one call to either settles
 * both until the slot is reset.
 */
#include "Velkin/Runtime/Model/Options/Endpoint.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Resources.h"

namespace Velkin {

namespace {

struct Values {
    std::string china;
    std::string global;
};

// A function-local static is built on first call, so it is ready even if another file's static
// initialiser asks for an endpoint.
std::optional<Values>& Slot() {
    static std::optional<Values> values;
    return values;
}

// "https://" and a host, with no path, query or closing slash.
bool IsHttpsBase(const std::string& text) {
    static constexpr std::string_view kScheme = "https://";
    if (text.size() <= kScheme.size() || text.compare(0, kScheme.size(), kScheme) != 0) return false;
    return text.find_first_of("/?# \t\r\n", kScheme.size()) == std::string::npos;
}

// A missing asset or key falls back silently; a value that is present but unusable also logs a
// warning.
std::string Read(const Engine::SettingsAsset* asset, const char* key, std::string_view fallback) {
    if (asset == nullptr) return std::string(fallback);
    auto found = asset->data().find(key);
    if (found == asset->data().end()) return std::string(fallback);
    if (!found->is_string() || !IsHttpsBase(found->get<std::string>())) {
        Engine::Debug::LogWarning(
            fmt::format("[VelkinSDK] {}: {} is not an https base address; the default is used",
                        Endpoint::kSettingsName, key));
        return std::string(fallback);
    }
    return found->get<std::string>();
}

const Values& Load() {
    std::optional<Values>& values = Slot();
    if (!values) {
        std::shared_ptr<Engine::SettingsAsset> asset =
            Engine::Resources::Load<Engine::SettingsAsset>(Endpoint::kSettingsName);
        values = Values{Read(asset.get(), "CHINA", Endpoint::kDefaultChina),
                        Read(asset.get(), "GLOBAL", Endpoint::kDefaultGlobal)};
    }
    return *values;
}

}  // namespace

// The reference points into the slot, so it must not be kept across ResetForTests.
const std::string& Endpoint::CHINA() { return Load().china; }

const std::string& Endpoint::GLOBAL() { return Load().global; }

void Endpoint::ResetForTests() { Slot().reset(); }

}  // namespace Velkin

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Sdk, "Endpoint", &Velkin::Endpoint::ResetForTests};

}  // namespace
