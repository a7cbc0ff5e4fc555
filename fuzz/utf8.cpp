// UTF-8 from outside bytes. Decoding always gives valid UTF-8 and leaves valid text as it is;
// UTF-16 conversions, lengths and cuts agree with one another. The first two bytes choose a cut.

#include "Platform/Engine/Utf8.h"

#include <string>
#include <string_view>

#include "fuzz/FuzzEnvironment.h"

using Engine::Utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Both values stay in 0 to 31, so bytes 33 and 40 give start 1 and length 8.
    const size_t start = data[0] % 32;
    const size_t length = data[1] % 32;
    const std::string_view bytes = Fuzz::AsText(data + 2, size - 2);

    const std::string text = Utf8::Decode(bytes);
    Fuzz::Check(Utf8::IsValid(text), "decoded text is not valid UTF-8");
    // The equality holds both ways: malformed bytes must come out different, not just valid ones
    // unchanged.
    Fuzz::Check(Utf8::IsValid(bytes) == (text == bytes),
                "valid text changed in decoding, or invalid did not");
    Fuzz::Check(Utf8::Decode(text) == text, "decoding is not idempotent");
    const std::string withoutBom = Utf8::DecodeWithoutBom(bytes);
    Fuzz::Check(Utf8::IsValid(withoutBom), "text without its mark is not valid UTF-8");
    Fuzz::Check(withoutBom == Utf8::Decode(Utf8::StripBom(bytes)),
                "dropping the mark differs from decoding after it");

    // Converts the raw bytes, not the decoded text, so malformed sequences must be replaced here
    // just as Decode replaces them.
    const std::u16string units = Utf8::ToUtf16(bytes);
    Fuzz::Check(units.size() == Utf8::Utf16Length(bytes), "the UTF-16 length disagrees with the conversion");
    Fuzz::Check(Utf8::FromUtf16(units) == text, "UTF-16 does not convert back to the decoded text");

    size_t codePoints = 0;
    // NextCodePoint advances pos itself; the loop ends only if each call consumes at least one
    // byte, even of malformed input.
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t before = pos;
        const char32_t point = Utf8::NextCodePoint(bytes, pos);
        Fuzz::Check(pos > before && pos <= bytes.size(), "reading a code point did not move forward");
        Fuzz::Check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "a code point out of range");
        ++codePoints;
    }
    // A code point above U+FFFF takes two units: "a" followed by U+1F600 is two code points but
    // three units.
    Fuzz::Check(codePoints <= units.size(), "more code points than UTF-16 units");

    // Start and length count UTF-16 units, so a cut may fall inside a surrogate pair.
    const std::string cut = Utf8::SubstringUtf16(text, start, length);
    Fuzz::Check(Utf8::IsValid(cut), "a cut is not valid UTF-8");
    Fuzz::Check(Utf8::Utf16Length(cut) <= length, "a cut is longer than asked");
    return 0;
}
