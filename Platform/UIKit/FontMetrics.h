#pragma once

// How labels measure text. Every printed size in the kit comes from the process-wide metrics
// object, so tests get exact numbers from the default (DefaultFontMetrics) and a host may
// install one that reads real fonts.
//
//   FontMetrics::Use(std::make_shared<MyFreeTypeMetrics>());   // host, before labels measure
//   double w = FontMetrics::Current().Advance(font.get(), U'A', 20);
//   FontMetrics::Use(nullptr);                                  // back to the default
//
// Threading: main thread only. A label measures again whenever its text, font or size changes,
// not when the metrics object is swapped.

#include <memory>

class Font;

class FontMetrics {
public:
    virtual ~FontMetrics() = default;

    // Horizontal advance of one code point at a font size, in local units. `font` may be null
    // (a label without a font).
    virtual double Advance(const Font* font, char32_t codePoint, int fontSize) const = 0;
    // Height of one line at a font size, before the label's own line spacing.
    virtual double LineHeight(const Font* font, int fontSize) const = 0;

    static const FontMetrics& Current();
    // Installs the metrics every label uses from now on; null restores the default.
    static void Use(std::shared_ptr<const FontMetrics> metrics);
    // Puts the default metrics back (tests).
    static void ResetForTests();
};
