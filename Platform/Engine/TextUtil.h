#pragma once

// ASCII character classes and trimming, shared by the parsers and readers of every layer. The
// classes are plain comparisons, never the C library's: <cctype> depends on the process locale
// and is undefined for negative chars, while these texts are UTF-8 protocol data, whose bytes
// above 0x7F are never white space, digits or letters.
//
// Readers differ in what they count as white space, and each keeps its own rule by naming it:
//   IsWhiteSpace        space, \t \n \v \f \r      (values read from JSON, settings, device names)
//   IsBlank             space, \t                  (HTTP header values, key=value lines)
//   IsBlankOrLineBreak  space, \t \n \r            (log text scanned for secrets)
//
//   std::string_view value = Engine::TextUtil::Trim("  42\n");                      // "42"
//   std::string_view field = Engine::TextUtil::Trim(" a\v", Engine::TextUtil::IsBlank);  // "a\v"
//
// All functions are pure and safe from any thread. The views returned borrow the text passed in.

#include <string>
#include <string_view>

namespace Engine {

class TextUtil {
public:
    using CharClass = bool (*)(char);

    static constexpr bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    static constexpr bool IsBlankOrLineBreak(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    static constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static constexpr bool IsHexDigit(char c) {
        return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }

    // The text without the leading and trailing characters of the class (IsWhiteSpace unless
    // told otherwise).
    static std::string_view Trim(std::string_view text, CharClass isSpace = IsWhiteSpace);
    static std::string_view TrimStart(std::string_view text, CharClass isSpace = IsWhiteSpace);
    static std::string_view TrimEnd(std::string_view text, CharClass isSpace = IsWhiteSpace);

    // Whether every character is of the class; true for an empty text.
    static bool All(std::string_view text, CharClass isMember);

    // The text as one URL path segment: the unreserved characters (letters, digits, "-._~") pass
    // unchanged and every other byte becomes "%XX", so the text can neither leave its segment nor
    // add a query.
    static std::string PercentEncodeSegment(std::string_view text);

    // Every occurrence of `from` (not empty) replaced by `to`, left to right; replacements are
    // not searched again.
    static void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
};

}  // namespace Engine
