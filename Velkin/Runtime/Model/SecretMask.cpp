#include "Velkin/Runtime/Model/SecretMask.h"

#include <array>
#include <cctype>
#include <optional>

namespace Velkin::Core {

namespace {

constexpr std::array<std::string_view, 6> kSecretKeys = {
    "identityToken", "token", "orderToken", "publishableKey", "sentry_android_dsn", "dsn",
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The end of the JSON string that opens at `open` (the index just past its closing quote), or
// nullopt when it is not closed. `decoded` receives its content with the simple escapes and
// \u00XX undone, which is enough to compare it with the ASCII key names.
std::optional<size_t> ScanString(std::string_view text, size_t open, std::string& decoded) {
    decoded.clear();
    size_t i = open + 1;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') return i + 1;
        if (c != '\\') {
            decoded += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        char escaped = text[i + 1];
        if (escaped == 'u' && i + 5 < text.size()) {
            int value = 0;
            bool valid = true;
            for (size_t k = i + 2; k < i + 6; ++k) {
                int digit = HexValue(text[k]);
                if (digit < 0) valid = false;
                value = value * 16 + (digit < 0 ? 0 : digit);
            }
            decoded += (valid && value < 0x80) ? static_cast<char>(value) : '?';
            i += 6;
            continue;
        }
        switch (escaped) {
            case 'n':
                decoded += '\n';
                break;
            case 't':
                decoded += '\t';
                break;
            case 'r':
                decoded += '\r';
                break;
            case 'b':
                decoded += '\b';
                break;
            case 'f':
                decoded += '\f';
                break;
            default:
                decoded += escaped;
                break;
        }
        i += 2;
    }
    return std::nullopt;
}

size_t SkipSpace(std::string_view text, size_t i) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

}  // namespace

bool SecretMask::IsSecretKey(std::string_view key) {
    for (std::string_view secret : kSecretKeys) {
        if (EqualsIgnoringCase(key, secret)) return true;
    }
    return false;
}

std::string SecretMask::Apply(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::string decoded;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        std::optional<size_t> end = ScanString(text, i, decoded);
        if (!end) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, *end - i));
        i = *end;
        size_t colon = SkipSpace(text, i);
        if (colon >= text.size() || text[colon] != ':' || !IsSecretKey(decoded)) continue;

        size_t value = SkipSpace(text, colon + 1);
        out.append(text.substr(i, value - i));
        i = value;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            std::string ignored;
            std::optional<size_t> valueEnd = ScanString(text, i, ignored);
            out += '"';
            out += kMask;
            if (!valueEnd) return out;
            out += '"';
            i = *valueEnd;
            continue;
        }
        size_t wordEnd = i;
        while (wordEnd < text.size() && !IsSpace(text[wordEnd]) && text[wordEnd] != ',' &&
               text[wordEnd] != '}' && text[wordEnd] != ']' && text[wordEnd] != '{' && text[wordEnd] != '[' &&
               text[wordEnd] != '"') {
            ++wordEnd;
        }
        std::string_view word = text.substr(i, wordEnd - i);
        if (word.empty() || word == "true" || word == "false" || word == "null") continue;
        out += kMask;
        i = wordEnd;
    }
    return out;
}

}  // namespace Velkin::Core
