/*
 * Turns a path into a list of plain names, or refuses it. Split does all the checking, first over
 * the bytes and then over the components; Normalize only rejoins what Split accepted, so the two
 * cannot disagree about a path.
 */
#include "Platform/StreamingAssets/RelativePath.h"

namespace StreamingAssets {

namespace {

bool IsDriveLetter(std::string_view component) {
    if (component.size() != 2 || component[1] != ':') return false;
    const char c = component[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::vector<std::string>> RelativePath::Split(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    for (const char c : path) {
        // Without the cast, bytes of 0x80 and up would be negative where char is signed, and would
        // be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\') return std::nullopt;
    }
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") return std::nullopt;
        // Tested against the names kept so far, so "./C:/x" is refused too, while "a/C:" passes.
        if (components.empty() && IsDriveLetter(component)) return std::nullopt;
        components.emplace_back(component);
    }
    if (components.empty()) return std::nullopt;
    return components;
}

std::optional<std::string> RelativePath::Normalize(std::string_view path) {
    auto components = Split(path);
    if (!components) return std::nullopt;
    std::string joined;
    for (const auto& component : *components) {
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    return joined;
}

}  // namespace StreamingAssets
