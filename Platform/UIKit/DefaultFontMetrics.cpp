/*
 * Measures text from fixed per-character widths without reading a font file: Advance asks IsWide
 * whether a code point counts double, and LineHeight ignores the font altogether.
 */
#include "Platform/UIKit/DefaultFontMetrics.h"

#include "Platform/UIKit/Font.h"

double DefaultFontMetrics::Advance(const Font* font, char32_t codePoint, int fontSize) const {
    // Without a font, an 'A' at size 30 is 30 * 0.5 * 1 = 15 wide.
    const double em = font != nullptr ? font->advance() : 0.5;
    return fontSize * em * (IsWide(codePoint) ? 2 : 1);
}

double DefaultFontMetrics::LineHeight(const Font*, int fontSize) const { return fontSize; }

bool DefaultFontMetrics::IsWide(char32_t c) {
    // Both ends of each range count: U+FF60 is wide, while U+FF61, the first half-width form, is
    // narrow.
    return (c >= 0x1100 && c <= 0x115F) ||                                    // Hangul Jamo
           (c >= 0x2E80 && c <= 0xA4CF) ||                                    // CJK radicals to Yi
           (c >= 0xAC00 && c <= 0xD7A3) ||                                    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||                                    // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||                                    // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) ||                                    // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||  // emoji
           (c >= 0x20000 && c <= 0x3FFFD);                                    // CJK extensions
}
