#include "EngineLauncher/LauncherStrings.h"

#include <algorithm>
#include <array>

#include "EngineLauncher/StringKeys.h"
#include "EngineLauncher/UIStringTable.h"
#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/LogText.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

void LauncherStrings::Load(std::string_view text) {
    if (!table_.empty()) return;
    Launcher::ParseUIString(text, table_);
}

std::string LauncherStrings::Get(const std::string& key) const {
    if (auto it = table_.find(key + "_" + std::to_string(languageIndex_)); it != table_.end()) {
        return it->second;
    }
    if (auto it = table_.find(key); it != table_.end()) return it->second;
    return {};
}

std::string LauncherStrings::Format(const std::string& key, std::span<const Engine::FormatArg> args) const {
    const std::string text = Get(key);
    if (text.empty()) return {};
    return Engine::StringFormat::Format(text, args);
}

std::string LauncherStrings::FormatOrText(const std::string& key,
                                          std::span<const Engine::FormatArg> args) const {
    try {
        return Format(key, args);
    } catch (const Engine::FormatException& e) {
        LogUtils::LogError("FormatStringByKey " + Engine::LogText::Escape(key) + ": " + e.what());
        return Get(key);
    }
}

std::string LauncherStrings::DownloadProgress(int64_t received, int64_t total) const {
    const int64_t all = total == 0 ? 1 : total;
    // In megabytes, as the text has always been computed; the ratio is the same.
    const float receivedMB = static_cast<float>(received) / 1024.0f / 1024.0f;
    const float allMB = static_cast<float>(all) / 1024.0f / 1024.0f;
    const float percent = std::clamp(receivedMB / allMB, 0.0f, 1.0f) * 100.0f;
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(percent)};
    return FormatOrText(StringKeys::KEY_UPDATERESDOWNSYNC, args);
}
