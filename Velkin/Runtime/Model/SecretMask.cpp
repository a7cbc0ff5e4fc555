#include "Velkin/Runtime/Model/SecretMask.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Platform/Engine/JsonReader.h"

#include "Platform/Engine/TextUtil.h"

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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the four hex digits of a "\uXXXX" escape that starts at `at`, or -1 when one of
// them is not a hex digit.
int UnicodeEscapeValue(std::string_view text, size_t at) {
    int value = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        int digit = HexValue(text[k]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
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
            int value = UnicodeEscapeValue(text, i);
            decoded += (value >= 0 && value < 0x80) ? static_cast<char>(value) : '?';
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
    while (i < text.size() && Engine::TextUtil::IsBlankOrLineBreak(text[i])) ++i;
    return i;
}

// Past this many levels of escapes within escapes, or of JSON packed into strings, a text is
// masked from its first remaining backslash: no honest reply goes that deep.
constexpr int kMaxLevels = 16;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the first secret key name starts in `text`, letter case ignored.
std::optional<size_t> FirstMention(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        for (std::string_view key : kSecretKeys) {
            if (i + key.size() > text.size()) continue;
            bool same = true;
            for (size_t k = 0; k < key.size() && same; ++k) same = Lower(text[i + k]) == Lower(key[k]);
            if (same) return i;
        }
    }
    return std::nullopt;
}

// One level of backslash escapes undone. `origin[j]` is the index in `text` where the piece that
// gave out[j] starts. A \u escape beyond ASCII becomes '?', which no key name holds.
std::string Unescape(std::string_view text, std::vector<size_t>& origin) {
    std::string out;
    origin.clear();
    for (size_t i = 0; i < text.size();) {
        origin.push_back(i);
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        char escaped = text[i + 1];
        if (escaped == 'u' && i + 5 < text.size()) {
            int value = UnicodeEscapeValue(text, i);
            if (value >= 0) {
                out += value < 0x80 ? static_cast<char>(value) : '?';
                i += 6;
                continue;
            }
        }
        switch (escaped) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            default:
                out += escaped;
                break;
        }
        i += 2;
    }
    return out;
}

// Where, in the raw text, masking must start: the earliest secret key name found at any level of
// unescaping, mapped back to the raw text.
std::optional<size_t> CutPoint(std::string_view raw) {
    std::optional<size_t> cut = FirstMention(raw);
    std::string level(raw);
    std::vector<size_t> toRaw(raw.size());
    for (size_t i = 0; i < toRaw.size(); ++i) toRaw[i] = i;
    std::vector<size_t> origin;
    for (int depth = 0; level.find('\\') != std::string::npos; ++depth) {
        if (depth == kMaxLevels) {
            size_t backslash = toRaw[level.find('\\')];
            return cut ? std::min(*cut, backslash) : backslash;
        }
        std::string next = Unescape(level, origin);
        if (next == level) break;
        std::vector<size_t> nextToRaw(next.size());
        for (size_t j = 0; j < next.size(); ++j) nextToRaw[j] = toRaw[origin[j]];
        if (std::optional<size_t> found = FirstMention(next)) {
            size_t at = nextToRaw[*found];
            cut = cut ? std::min(*cut, at) : at;
        }
        level = std::move(next);
        toRaw = std::move(nextToRaw);
    }
    return cut;
}

bool IsJson(std::string_view text) { return Engine::JsonReader::Parse<nlohmann::json>(text).has_value(); }

// The end of the array or object that opens at `open`, strings honoured; the text's end when it
// is not closed.
size_t SkipContainer(std::string_view text, size_t open) {
    size_t depth = 0;
    std::string ignored;
    for (size_t i = open; i < text.size();) {
        char c = text[i];
        if (c == '"') {
            std::optional<size_t> end = ScanString(text, i, ignored);
            if (!end) return text.size();
            i = *end;
            continue;
        }
        if (c == '[' || c == '{') ++depth;
        if ((c == ']' || c == '}') && --depth == 0) return i + 1;
        ++i;
    }
    return text.size();
}

std::string ApplyAt(std::string_view text, int level);

// The masked form of a string value's content, or nullopt when it needs none.
std::optional<std::string> MaskStringValue(const std::string& content, int level) {
    std::optional<size_t> mention = CutPoint(content);
    if (!mention) return std::nullopt;
    std::string masked;
    if (level < kMaxLevels && IsJson(content)) {
        masked = ApplyAt(content, level + 1);
    } else if (content.find_first_of(":=", *mention) != std::string::npos || level >= kMaxLevels) {
        masked = SecretMask::MaskUnreadable(content);
    } else {
        return std::nullopt;
    }
    if (masked == content) return std::nullopt;
    return nlohmann::json(masked).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Apply for a text known to be JSON.
std::string ApplyAt(std::string_view text, int level) {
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
        size_t colon = SkipSpace(text, *end);
        bool isKey = colon < text.size() && text[colon] == ':';
        if (!isKey) {
            std::optional<std::string> masked = MaskStringValue(decoded, level);
            out.append(masked ? std::string_view(*masked) : text.substr(i, *end - i));
            i = *end;
            continue;
        }
        out.append(text.substr(i, *end - i));
        i = *end;
        if (!SecretMask::IsSecretKey(decoded)) continue;

        size_t value = SkipSpace(text, colon + 1);
        out.append(text.substr(i, value - i));
        i = value;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            std::string ignored;
            std::optional<size_t> valueEnd = ScanString(text, i, ignored);
            out += '"';
            out += SecretMask::kMask;
            if (!valueEnd) return out;
            out += '"';
            i = *valueEnd;
            continue;
        }
        if (text[i] == '[' || text[i] == '{') {
            out += SecretMask::kMask;
            i = SkipContainer(text, i);
            continue;
        }
        size_t wordEnd = i;
        while (wordEnd < text.size() && !Engine::TextUtil::IsBlankOrLineBreak(text[wordEnd]) &&
               text[wordEnd] != ',' && text[wordEnd] != '}' && text[wordEnd] != ']' && text[wordEnd] != '{' &&
               text[wordEnd] != '[' && text[wordEnd] != '"') {
            ++wordEnd;
        }
        std::string_view word = text.substr(i, wordEnd - i);
        if (word.empty() || word == "true" || word == "false" || word == "null") continue;
        out += SecretMask::kMask;
        i = wordEnd;
    }
    return out;
}

}  // namespace

bool SecretMask::IsSecretKey(std::string_view key) {
    for (std::string_view secret : kSecretKeys) {
        if (EqualsIgnoringCase(key, secret)) return true;
    }
    return false;
}

std::string SecretMask::Apply(std::string_view text) {
    if (!IsJson(text)) return MaskUnreadable(text);
    return ApplyAt(text, 0);
}

std::string SecretMask::MaskUnreadable(std::string_view text) {
    std::optional<size_t> cut = CutPoint(text);
    if (!cut) return std::string(text);
    std::string out(text.substr(0, *cut));
    out += kMask;
    return out;
}

}  // namespace Velkin::Core
