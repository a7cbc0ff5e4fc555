#include "EngineLauncher/MaxResVersion.h"

#include "Platform/Engine/CultureInfo.h"

namespace Launcher {

namespace {

constexpr bool IsTrailingSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// A second field that is not a number is a broken file, not "version 0": taking it as 0 would
// report the device up to date and skip an update the host meant to offer.
std::optional<int> ReadMaxResVersion(std::string_view text) {
    while (!text.empty() && IsTrailingSpace(text.back())) text.remove_suffix(1);
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') joined += c;
    }
    const size_t first = joined.find(',');
    if (first == std::string::npos) return std::nullopt;
    const size_t second = joined.find(',', first + 1);
    const std::string_view field = std::string_view(joined).substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (field.empty()) return std::nullopt;
    return Engine::CultureInfo::TryParseInt32(field);
}

int CapResVersion(int nServerResVersion, const std::unordered_map<std::string, int>& caps,
                  const std::string& appVersion, bool whiteListed) {
    if (whiteListed) return nServerResVersion;
    const auto it = caps.find(appVersion);
    if (it == caps.end()) return nServerResVersion;
    if (it->second >= 1000 && it->second <= nServerResVersion) return it->second;
    return nServerResVersion;
}

}  // namespace Launcher
