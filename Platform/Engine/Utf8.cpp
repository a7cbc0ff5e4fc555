/*
 * Converts between UTF-8, code points and UTF-16, replacing ill-formed input as it goes.
 * ReadCodePoint is the single decoder: validation, cleaning, length counting and the UTF-16
 * conversion all loop over it, sharing a position that moves at least one byte per call, so the
 * loops end. AppendCodePoint is the matching encoder and the last guard against surrogates and
 * values out of range.
 */
#include "Platform/Engine/Utf8.h"

#include <algorithm>

namespace Engine {

namespace {

// The cast matters where char is signed: a byte such as 0xE2 would be negative and pass for ASCII
// in the comparisons.
inline uint8_t ByteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// A view of the same memory without a copy, so it is valid only as long as the caller's bytes.
std::string_view AsChars(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads one code point; `ok` tells a well-formed U+FFFD in the input apart from a replaced fault.
char32_t ReadCodePoint(std::string_view bytes, size_t& pos, bool& ok) {
    constexpr char32_t kReplacement = Utf8::kReplacement;
    ok = false;
    const uint8_t lead = ByteAt(bytes, pos);
    if (lead < 0x80) {
        ok = true;
        ++pos;
        return lead;
    }

    // The number of continuation bytes, the range allowed for the first of them (it excludes
    // overlong forms, surrogates and values above U+10FFFF), and the payload bits of the lead.
    int needed = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0F;
        // After E0, a byte below A0 would encode a value under U+0800, which fits in two bytes;
        // after ED, a byte above 9F would give a surrogate, D800 or higher.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07;
        // After F0, a byte below 90 would stay under U+10000; after F4, a byte above 8F would
        // exceed U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A continuation byte without a lead, C0/C1 (always overlong) or F5..FF.
        ++pos;
        return kReplacement;
    }

    // The lead is consumed before the continuation bytes are checked, so a failed sequence still
    // makes progress.
    ++pos;
    for (int i = 0; i < needed; ++i) {
        if (pos >= bytes.size()) return kReplacement;  // truncated: the subpart read so far
        const uint8_t next = ByteAt(bytes, pos);
        if (next < low || next > high) return kReplacement;  // the bad byte starts the next read
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++pos;
        // Only the first continuation byte has a narrowed range; the later ones accept 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    ok = true;
    return value;
}

}  // namespace

char32_t Utf8::NextCodePoint(std::string_view bytes, size_t& pos) {
    bool ok = false;
    return ReadCodePoint(bytes, pos, ok);
}

void Utf8::AppendCodePoint(std::string& out, char32_t cp) {
    // Replacing here, before the length is chosen, keeps the output valid UTF-8 for any argument.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC splits into 2, 02 and 2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8::Decode(std::string_view bytes) {
    std::string out;
    // Enough for well-formed input; the string may grow past it, since one bad byte becomes the
    // three bytes of U+FFFD.
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Copy well-formed runs unchanged; only the code points after a fault are re-encoded.
        const size_t start = pos;
        bool ok = false;
        ReadCodePoint(bytes, pos, ok);
        if (!ok) {
            AppendCodePoint(out, kReplacement);
        } else {
            out.append(bytes.substr(start, pos - start));
        }
    }
    return out;
}

std::string Utf8::Decode(std::span<const uint8_t> bytes) { return Decode(AsChars(bytes)); }

std::string_view Utf8::StripBom(std::string_view text) {
    return text.starts_with(kBom) ? text.substr(kBom.size()) : text;
}

std::string Utf8::DecodeWithoutBom(std::string_view bytes) { return Decode(StripBom(bytes)); }

std::string Utf8::DecodeWithoutBom(std::span<const uint8_t> bytes) { return DecodeWithoutBom(AsChars(bytes)); }

bool Utf8::IsValid(std::string_view bytes) {
    size_t pos = 0;
    // Tests the flag and not the value, so text that really contains U+FFFD is valid.
    while (pos < bytes.size()) {
        bool ok = false;
        ReadCodePoint(bytes, pos, ok);
        if (!ok) return false;
    }
    return true;
}

// Code points from U+10000 up count as two units because UTF-16 stores them as a surrogate pair.
size_t Utf8::Utf16Length(std::string_view text) {
    size_t units = 0;
    size_t pos = 0;
    while (pos < text.size()) units += NextCodePoint(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::u16string Utf8::ToUtf16(std::string_view text) {
    std::u16string out;
    // An upper bound: no sequence yields more units than it has bytes, and four bytes give two
    // units.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = NextCodePoint(text, pos);
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split in halves: U+1F600 leaves 0xF600,
            // giving D83D and DE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8::FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bounds test comes before the read of the next unit, so a high surrogate at the end
        // counts as lone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendCodePoint(out, cp);
            // Skips the low half, which is already part of this code point.
            ++i;
        } else {
            // A lone surrogate is appended as U+FFFD by AppendCodePoint.
            AppendCodePoint(out, unit);
        }
    }
    return out;
}

std::string Utf8::SubstringUtf16(std::string_view text, size_t start, size_t length) {
    const std::u16string units = ToUtf16(text);
    if (start >= units.size()) return {};
    // Subtracting from the size, instead of adding start and length, keeps the default length npos
    // from overflowing; the check above ensures the difference is positive.
    const size_t count = std::min(length, units.size() - start);
    return FromUtf16(std::u16string_view(units).substr(start, count));
}

}  // namespace Engine
