/*
 * Turns marked-up UTF-8 into measured lines. Decode strips the tags and yields one flat run of
 * glyphs, each with its advance and link index; Build deals them greedily into lines, breaking at
 * newlines and at the wrap width, then cuts to the line limit. Measure runs last, because it sets
 * the final glyph positions and the size from the lines that were kept.
 */
#include "Platform/UIKit/UITextLayout.h"

#include <algorithm>

#include "Platform/Engine/TextUtil.h"
#include "Platform/Engine/Utf8.h"
#include "Platform/UIKit/FontMetrics.h"

namespace {

// Recognises a markup tag that starts at `pos` ('['). Returns its length, 0 when it is not one.
// A link opening stores its target in `url`.
size_t MatchTag(std::string_view text, size_t pos, std::string& url, bool& opensUrl, bool& closesUrl) {
    opensUrl = closesUrl = false;
    // The tag ends at the first ']' after the bracket. For "[b]" at 4, close is 6, the body is "b"
    // and the length returned is 3, both brackets included.
    const size_t close = text.find(']', pos);
    if (close == std::string_view::npos) return 0;
    const std::string_view body = text.substr(pos + 1, close - pos - 1);
    static constexpr std::string_view simple[] = {"-",  "b",   "/b",   "i",   "/i",   "u", "/u", "s",
                                                  "/s", "sub", "/sub", "sup", "/sup", "c", "/c"};
    bool known = std::find(std::begin(simple), std::end(simple), body) != std::end(simple);
    // Six or eight hex digits count as a colour even when they spell a word, so "[facade]" is not
    // printed.
    if (!known && (body.size() == 6 || body.size() == 8) &&
        Engine::TextUtil::All(body, Engine::TextUtil::IsHexDigit)) {
        known = true;
    }
    if (!known && body.rfind("url=", 0) == 0) {
        url = std::string(body.substr(4));
        opensUrl = known = true;
    }
    if (!known && body == "/url") closesUrl = known = true;
    return known ? close - pos + 1 : 0;
}

// The printable glyphs in source order, newlines included, and the link targets that their url
// fields index.
struct Decoded {
    std::vector<UITextLayout::Glyph> glyphs;
    std::vector<std::string> urls;
};

Decoded Decode(std::string_view text, const UITextLayout::Settings& s) {
    Decoded out;
    const FontMetrics& metrics = FontMetrics::Current();
    // One index, not a stack: after a nested link closes, the text that follows belongs to no
    // link.
    int currentUrl = -1;
    size_t pos = 0;
    while (pos < text.size()) {
        if (s.encoding && text[pos] == '[') {
            std::string url;
            bool opens = false;
            bool closes = false;
            if (size_t length = MatchTag(text, pos, url, opens, closes)) {
                if (opens) {
                    out.urls.push_back(std::move(url));
                    currentUrl = static_cast<int>(out.urls.size()) - 1;
                }
                if (closes) currentUrl = -1;
                pos += length;
                continue;
            }
        }
        UITextLayout::Glyph glyph;
        // Must be read before NextCodePoint, which moves pos past the code point and so also keeps
        // the loop going.
        glyph.sourceIndex = pos;
        glyph.codePoint = Engine::Utf8::NextCodePoint(text, pos);
        glyph.url = currentUrl;
        glyph.advance = glyph.codePoint == U'\n' ? 0 : metrics.Advance(s.font, glyph.codePoint, s.fontSize);
        out.glyphs.push_back(glyph);
    }
    return out;
}

// Sets each left edge and the line width, with no spacing after the last glyph: two advances of 10
// with spacing 2 give edges 0 and 12 and width 22.
void PlaceGlyphs(UITextLayout::Line& line, double spacingX) {
    double x = 0;
    for (size_t i = 0; i < line.glyphs.size(); ++i) {
        if (i > 0) x += spacingX;
        line.glyphs[i].x = x;
        x += line.glyphs[i].advance;
    }
    line.width = x;
}

}  // namespace

std::string UITextLayout::Result::Text() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out.push_back('\n');
        for (const Glyph& g : lines[i].glyphs) Engine::Utf8::AppendCodePoint(out, g.codePoint);
    }
    return out;
}

void UITextLayout::Measure(Result& result, const Settings& settings) {
    result.width = 0;
    for (Line& line : result.lines) {
        PlaceGlyphs(line, settings.spacingX);
        result.width = std::max(result.width, line.width);
    }
    const size_t n = result.lines.size();
    // The zero check matters because n is unsigned and n - 1 would wrap around. Three lines of 20
    // with spacing 4 give 3 * 20 + 2 * 4 = 68.
    result.height = n == 0 ? 0 : n * result.lineHeight + (n - 1) * settings.spacingY;
}

UITextLayout::Result UITextLayout::Build(std::string_view text, const Settings& settings) {
    Result result;
    // Set before the early return, so an empty text still reports its line height.
    result.lineHeight = FontMetrics::Current().LineHeight(settings.font, settings.fontSize);
    if (text.empty()) return result;
    Decoded decoded = Decode(text, settings);
    result.urls = std::move(decoded.urls);

    Line line;
    double width = 0;
    auto finishLine = [&] {
        result.lines.push_back(std::move(line));
        line = Line();
        width = 0;
    };
    for (const Glyph& glyph : decoded.glyphs) {
        if (glyph.codePoint == U'\n') {
            finishLine();
            continue;
        }
        const double added = (line.glyphs.empty() ? 0 : settings.spacingX) + glyph.advance;
        // A line's first glyph is accepted whatever its width, so one wider than wrapWidth still
        // gets placed and the loop moves on.
        if (settings.wrapWidth > 0 && !line.glyphs.empty() && width + added > settings.wrapWidth) {
            if (glyph.codePoint == U' ') {
                // A space that does not fit ends the line and is not printed.
                finishLine();
                continue;
            }
            // Moves the unfinished word to the next line. With advances of 10 and wrapWidth 80,
            // "hello wo" fills the line; "r" would make 90, so "hello" is finished and "wo" is
            // carried over. Without a space nothing is carried and the glyph starts the new line.
            auto space = std::find_if(line.glyphs.rbegin(), line.glyphs.rend(),
                                      [](const Glyph& g) { return g.codePoint == U' '; });
            std::vector<Glyph> carried;
            if (space != line.glyphs.rend()) {
                // base() points one past the space found, so one step back lands on the space
                // itself, which is erased with the word.
                auto at = space.base() - 1;
                carried.assign(at + 1, line.glyphs.end());
                line.glyphs.erase(at, line.glyphs.end());
            }
            finishLine();
            line.glyphs = std::move(carried);
            PlaceGlyphs(line, settings.spacingX);
            width = line.width;
        }
        line.glyphs.push_back(glyph);
        width += (line.glyphs.size() > 1 ? settings.spacingX : 0) + glyph.advance;
    }
    // Pushed even when empty: "a\n" gives two lines, and a text of tags alone gives one.
    result.lines.push_back(std::move(line));

    if (settings.maxLines > 0 && static_cast<int>(result.lines.size()) > settings.maxLines) {
        // Only lines are dropped; urls keeps its entries, so the indices in the remaining glyphs
        // stay valid.
        result.lines.resize(static_cast<size_t>(settings.maxLines));
        result.truncated = true;
    }
    Measure(result, settings);
    return result;
}
