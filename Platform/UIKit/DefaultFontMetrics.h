#pragma once

// The deterministic text measurement the kit uses unless a host installs another: a narrow code
// point advances by the font's `advance` (in ems, 0.5 without a font) times the font size, a wide
// one (CJK, Hangul, full-width forms, emoji) by twice that; a line is one font size high.
//
//   Font body("Body", 0.5);
//   DefaultFontMetrics().Advance(&body, U'A', 20);     // 10
//   DefaultFontMetrics().Advance(&body, U'\u4E2D', 20); // 20

#include "Platform/UIKit/FontMetrics.h"

class DefaultFontMetrics final : public FontMetrics {
public:
    double Advance(const Font* font, char32_t codePoint, int fontSize) const override;
    double LineHeight(const Font* font, int fontSize) const override;

    // Whether a code point takes two narrow advances.
    static bool IsWide(char32_t codePoint);
};
