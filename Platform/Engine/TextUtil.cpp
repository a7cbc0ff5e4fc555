#include "Platform/Engine/TextUtil.h"

namespace Engine {

std::string_view TextUtil::Trim(std::string_view text, CharClass isSpace) {
    // Text wholly of the class is emptied by TrimStart, and TrimEnd then returns it unchanged.
    return TrimEnd(TrimStart(text, isSpace), isSpace);
}

std::string_view TextUtil::TrimStart(std::string_view text, CharClass isSpace) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TextUtil::TrimEnd(std::string_view text, CharClass isSpace) {
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool TextUtil::All(std::string_view text, CharClass isMember) {
    for (const char c : text) {
        if (!isMember(c)) return false;
    }
    return true;
}

std::string TextUtil::PercentEncodeSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string segment;
    segment.reserve(text.size());
    for (const char c : text) {
        if (IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            segment += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            segment += '%';
            segment += kHex[byte >> 4];
            segment += kHex[byte & 0x0F];
        }
    }
    return segment;
}

// The result is built in a new string: an in-place replace makes g++ 12 warn of a possible
// overlapping copy (-Wrestrict), however the lengths are bounded.
void TextUtil::ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string replaced;
    replaced.reserve(text.size());
    size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        replaced.append(text, done, at - done);
        replaced.append(to);
        done = at + from.size();
    }
    replaced.append(text, done, std::string::npos);
    text = std::move(replaced);
}

}  // namespace Engine
