#pragma once

// UTF-8 text helpers. Every text in the engine is UTF-8; bytes that arrive from outside (HTTP
// bodies, files, Java replies) go through Decode first so that the rest of the system only ever
// sees valid UTF-8.
//
// Invalid input is never an error: each ill-formed sequence becomes U+FFFD, one per "maximal
// subpart" (the longest prefix of a well-formed sequence, or a single byte), which is the
// practice of the Unicode standard and of the WHATWG decoder. So "E2 82" (a truncated euro sign)
// gives one U+FFFD, "C0 AF" (overlong) gives two, and "ED A0 80" (an encoded surrogate) gives
// three.
//
// Lengths that the game's protocols count in characters count UTF-16 code units, as the
// original platform's strings do: Utf16Length, and SubstringUtf16 to cut by them. A cut through a
// surrogate pair leaves a lone half, which becomes U+FFFD.
//
//   std::string text = Engine::Utf8::DecodeWithoutBom(body);        // BOM skipped, bad bytes fixed
//   size_t units = Engine::Utf8::Utf16Length(text);                  // "a😀" -> 3
//   std::string head = Engine::Utf8::SubstringUtf16(text, 0, 2);     // "a" + U+FFFD
//
// All functions are pure and safe from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class Utf8 {
public:
    static constexpr char32_t kReplacement = U'\uFFFD';
    // The UTF-8 byte-order mark, EF BB BF.
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";

    // The bytes as valid UTF-8, each ill-formed subpart replaced by U+FFFD. A leading BOM is kept
    // (as U+FEFF), like a plain UTF-8 decoder does.
    static std::string Decode(std::string_view bytes);
    static std::string Decode(std::span<const uint8_t> bytes);
    // Like Decode, after dropping one leading BOM. Exactly the three BOM bytes give "".
    static std::string DecodeWithoutBom(std::string_view bytes);
    static std::string DecodeWithoutBom(std::span<const uint8_t> bytes);
    // The text without one leading BOM (no decoding).
    static std::string_view StripBom(std::string_view text);

    static bool IsValid(std::string_view bytes);

    // Reads one code point at `pos` and moves `pos` past it. An ill-formed subpart gives
    // U+FFFD and moves past that subpart only. Precondition: pos < bytes.size().
    static char32_t NextCodePoint(std::string_view bytes, size_t& pos);
    // Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF append U+FFFD.
    static void AppendCodePoint(std::string& out, char32_t codePoint);

    // Number of UTF-16 code units of the text as Decode would give it.
    static size_t Utf16Length(std::string_view text);
    // UTF-8 to UTF-16; ill-formed bytes become U+FFFD.
    static std::u16string ToUtf16(std::string_view text);
    // UTF-16 to UTF-8; a lone (unpaired) surrogate becomes U+FFFD.
    static std::string FromUtf16(std::u16string_view text);

    // The part of `text` from UTF-16 unit `start`, `length` units long (like a substring of the
    // original platform's strings). Out-of-range bounds are clamped to the text, never raised:
    // callers that must tell a short text apart check Utf16Length first. Half of a surrogate pair
    // at either end of the cut becomes U+FFFD.
    static std::string SubstringUtf16(std::string_view text, size_t start, size_t length = std::u16string::npos);
};

}  // namespace Engine
