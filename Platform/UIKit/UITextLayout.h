#pragma once

// Lays a label's text out in lines: decodes UTF-8, drops the kit's inline markup, measures every
// code point through FontMetrics, and wraps at a width. Labels use it for their printed size and
// for finding the link under a point.
//
// Markup (when `encoding` is on): "[b]", "[i]", "[u]", "[s]", "[sub]", "[sup]", "[c]", their
// closing forms, "[-]", colours "[rrggbb]" and "[rrggbbaa]", and links "[url=target]...[/url]"
// are not printed. Any other bracketed text prints as it stands.
//
// Measures: a line is as wide as its advances plus `spacingX` between neighbouring code points;
// the text is as wide as its widest line and as high as its lines (one LineHeight each) plus
// `spacingY` between them. Wrapping breaks after the last space that fits (the space is not
// printed), or before the first code point that does not fit when a line has no space; "\n"
// always breaks. An empty text has no lines and measures (0, 0).
//
//   UITextLayout::Settings s;
//   s.font = font.get();
//   s.fontSize = 20;
//   auto layout = UITextLayout::Build("hello world", s);   // one line, 110 wide with advance 0.5

#include <string>
#include <string_view>
#include <vector>

class Font;

class UITextLayout {
public:
    struct Glyph {
        char32_t codePoint = 0;
        // Byte offset of the code point in the source text.
        size_t sourceIndex = 0;
        // Index into `urls` of the link the code point belongs to, or -1.
        int url = -1;
        // Left edge, from the start of the line.
        double x = 0;
        double advance = 0;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        double width = 0;
    };
    struct Settings {
        const Font* font = nullptr;
        int fontSize = 16;
        double spacingX = 0;
        double spacingY = 0;
        bool encoding = true;
        // Lines wrap at this width; 0 or less means no wrapping.
        double wrapWidth = 0;
        // At most this many lines are kept; 0 means any number.
        int maxLines = 0;
    };
    struct Result {
        std::vector<Line> lines;
        std::vector<std::string> urls;
        double width = 0;
        double height = 0;
        double lineHeight = 0;
        // Lines were dropped because of `maxLines`.
        bool truncated = false;

        // The printed code points, lines joined by "\n".
        std::string Text() const;
    };

    static Result Build(std::string_view text, const Settings& settings);
    // Recomputes the width and height of a result after lines were removed or cut.
    static void Measure(Result& result, const Settings& settings);
};
