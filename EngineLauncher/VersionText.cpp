#include "EngineLauncher/VersionText.h"

#include <algorithm>
#include <vector>

#include "Platform/Engine/WholeFile.h"
#include "ThirdParty/Wrapper/Utils.h"

using ThirdParty::Extensions::Utils;

namespace Launcher {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    return text;
}

std::string Without(std::string_view text, std::string_view removed) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (removed.find(c) == std::string_view::npos) out.push_back(c);
    }
    return out;
}

// The pieces of a text between separators, empty ones kept ("" gives one empty piece).
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

std::optional<int> ReadBuiltInResVersion(std::string_view text) {
    const std::string clean = Without(WithoutBom(text), "\r");
    std::optional<int> found;
    for (std::string_view line : Split(clean, '\n')) {
        const std::vector<std::string_view> parts = Split(line, '=');
        // Exact key: a blank before the '=' makes another key.
        if (parts.size() >= 2 && parts[0] == "ResVersion") found = Utils::GetInt(parts[1]);
    }
    return found;
}

std::optional<int> ReadUpdateVer(std::string_view text, std::string_view appVersion) {
    const std::string clean = Without(WithoutBom(text), "\r\n");
    const std::vector<std::string_view> fields = Split(clean, ',');
    if (fields.size() < 2 || fields[0] != appVersion) return std::nullopt;
    return Utils::GetInt(fields[1]);
}

std::optional<int> ReadUpdateVerFile(const std::filesystem::path& file, std::string_view appVersion) {
    // An Update.ver is one short line; anything near this size is not one.
    constexpr uint64_t kMaxVersionFileBytes = 64 * 1024;
    const std::optional<std::string> text = Engine::WholeFile::Read(file, kMaxVersionFileBytes);
    return text ? ReadUpdateVer(*text, appVersion) : std::nullopt;
}

int CompareVersion(const std::string& strVersionBase, const std::string& strVersionTarget) {
    const std::vector<std::string_view> base = Split(strVersionBase, '.');
    const std::vector<std::string_view> target = Split(strVersionTarget, '.');
    const size_t count = std::max(base.size(), target.size());
    for (size_t i = 0; i < count; ++i) {
        const int b = i < base.size() ? Utils::GetInt(base[i]) : 0;
        const int t = i < target.size() ? Utils::GetInt(target[i]) : 0;
        if (b > t) return -1;
        if (b < t) return 1;
    }
    return 0;
}

}  // namespace Launcher
