#include "EngineLauncher/UIStringTable.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Engine/TextUtil.h"

namespace Launcher {

namespace {

// The UTF-8 forms of the white space beyond ASCII that a string table may carry around its
// texts (no-break, ideographic and the other typographic spaces, the line separators).
constexpr std::array<std::string_view, 18> kWideSpaces{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE3\x80\x80"};
// U+205F, the medium mathematical space, completes the set.
constexpr std::string_view kMathSpace = "\xE2\x81\x9F";

size_t WideSpaceAtStart(std::string_view text) {
    if (!text.empty() && Engine::TextUtil::IsWhiteSpace(text.front())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.starts_with(space)) return space.size();
    }
    return text.starts_with(kMathSpace) ? kMathSpace.size() : 0;
}

size_t WideSpaceAtEnd(std::string_view text) {
    if (!text.empty() && Engine::TextUtil::IsWhiteSpace(text.back())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.ends_with(space)) return space.size();
    }
    return text.ends_with(kMathSpace) ? kMathSpace.size() : 0;
}

// Trims white space as the platform's string trim does: ASCII white space and the Unicode
// space and separator characters.
std::string_view TrimText(std::string_view text) {
    while (size_t n = WideSpaceAtStart(text)) text.remove_prefix(n);
    while (size_t n = WideSpaceAtEnd(text)) text.remove_suffix(n);
    return text;
}


}  // namespace

void ParseUIString(std::string_view text, std::unordered_map<std::string, std::string>& table) {
    std::string clean(text);
    clean.erase(std::remove(clean.begin(), clean.end(), '\r'), clean.end());
    std::string_view rest(clean);
    while (true) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            std::string key(TrimText(line.substr(0, equals)));
            std::string_view value = line.substr(equals + 1);
            // Whatever follows a second '=' is not part of the text.
            value = value.substr(0, value.find('='));
            if (!table.contains(key)) {
                std::string entry(TrimText(value));
                Engine::TextUtil::ReplaceAll(entry, "<br>", "\n");
                Engine::TextUtil::ReplaceAll(entry, "\\n", "\n");
                table.emplace(std::move(key), std::move(entry));
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace Launcher
