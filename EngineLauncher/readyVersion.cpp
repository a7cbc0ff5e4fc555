#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "EngineLauncher/VersionFolderSwap.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/WholeFile.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/Utils.h"

using ThirdParty::Extensions::LogUtils;
using ThirdParty::Extensions::Utils;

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

// An Update.ver is one short line; anything near this size is not one.
constexpr uint64_t kMaxVersionFileBytes = 64 * 1024;

}  // namespace

std::optional<int> ready::ReadBuiltInResVersion(std::string_view text) {
    const std::string clean = Without(WithoutBom(text), "\r");
    std::optional<int> found;
    for (std::string_view line : Split(clean, '\n')) {
        const std::vector<std::string_view> parts = Split(line, '=');
        // Exact key: a blank before the '=' makes another key.
        if (parts.size() >= 2 && parts[0] == "ResVersion") found = Utils::GetInt(parts[1]);
    }
    return found;
}

std::optional<int> ready::ReadUpdateVer(std::string_view text, std::string_view appVersion) {
    const std::string clean = Without(WithoutBom(text), "\r\n");
    const std::vector<std::string_view> fields = Split(clean, ',');
    if (fields.size() < 2 || fields[0] != appVersion) return std::nullopt;
    return Utils::GetInt(fields[1]);
}

std::optional<int> ready::ReadVersionFile(const std::filesystem::path& file) const {
    const std::optional<std::string> text = Engine::WholeFile::Read(file, kMaxVersionFileBytes);
    return text ? ReadUpdateVer(*text, GetAppVersion()) : std::nullopt;
}

void ready::InitAndCheckResVersion() {
    if (const Engine::TextAsset* asset = assetVersion.get()) {
        if (std::optional<int> builtIn = ReadBuiltInResVersion(asset->text())) ResVersion = *builtIn;
    }

    const std::filesystem::path file =
        Engine::Application::persistentDataPath() + std::string(STR_VERSION_FILE);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::exists(status)) {
        // An unreadable file counts as malformed: the folder it vouches for cannot be trusted.
        if (const std::optional<int> updated = ReadVersionFile(file)) {
            ResVersion = *updated;
        } else {
            DeleteNewVersionResDir();
        }
    }

    if (auto* label = lblApp.get()) {
        label->SetText(VersionLabelText());
    } else {
        ReportMissing("lblApp");
    }
    SetMaintainVersion();
}

void ready::DeleteNewVersionResDir() {
    const std::filesystem::path dir =
        Engine::Application::persistentDataPath() + std::string(STR_VERSION_DIR);
    std::error_code ec;
    // The folder's own status, not its target's: a link in its place is removed as a link.
    const auto status = std::filesystem::symlink_status(dir, ec);
    if (!std::filesystem::exists(status)) return;
    // The folder first leaves its name in one rename, as the staging folder that every start
    // removes: a removal cut short (the app killed, the device off) then leaves no half folder
    // behind under the version folder's name, only a staging folder the next start finishes.
    std::filesystem::path removed = dir;
    if (RemoveVersionStagingDir()) {
        const std::filesystem::path staging =
            Engine::Application::persistentDataPath() + std::string(STR_VERSION_STAGING_DIR);
        // The rename is flushed before the removal starts, so a power cut cannot bring the
        // half-removed folder back under its name.
        std::string problem;
        if (!VersionFolderSwap::MoveAside(dir, staging, &problem)) {
            LogUtils::LogError("DeleteNewVersionResDir cannot move the folder aside: " +
                               Engine::LogText::Escape(problem));
        }
        if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) removed = staging;
    }
    ec.clear();
    // remove_all never follows links below the folder; it removes the links themselves.
    std::filesystem::remove_all(removed, ec);
    if (ec) {
        LogUtils::LogError("DeleteNewVersionResDir failed: " + Engine::LogText::Escape(ec.message()));
    }
}

std::string ready::VersionLabelText() const {
    const std::array<Engine::FormatArg, 1> args{
        Engine::FormatArg(GetAppVersion() + "." + std::to_string(ResVersion))};
    return FormatStringByKeyOrText(KEY_APP, args);
}

void ready::SetMaintainVersion() {
    if (auto* label = lblVersion.get()) {
        label->SetText(VersionLabelText());
    } else {
        ReportMissing("lblVersion");
    }
}

int ready::CompareVersion(const std::string& strVersionBase, const std::string& strVersionTarget) {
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
