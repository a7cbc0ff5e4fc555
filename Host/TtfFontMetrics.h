#pragma once

// Text measurement from the desktop's font files, so that the kit lays labels out with the very
// advances the window draws them with. Latin and most other scripts come from DejaVu Sans; wide
// code points (CJK, Hangul, full-width forms) from WenQuanYi Micro Hei. Sizes are in the UI's
// design units, one unit being one point at the design size.
//
//   auto metrics = TtfFontMetrics::Open(&problem);     // null when a font file is missing
//   FontMetrics::Use(metrics);
//   TTF_Font* face = metrics->Face(TtfFontMetrics::Script::Wide, 24);
//
// Main thread only. The object keeps SDL_ttf initialised for as long as it lives.

#include <SDL2/SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Platform/UIKit/FontMetrics.h"

namespace Host {

class TtfFontMetrics final : public FontMetrics {
public:
    enum class Script { Narrow, Wide };

    static constexpr const char* kNarrowFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kWideFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Null (with the reason in `problem`) when SDL_ttf cannot start or a font file cannot be read.
    static std::shared_ptr<TtfFontMetrics> Open(std::string* problem = nullptr);
    ~TtfFontMetrics() override;
    TtfFontMetrics(const TtfFontMetrics&) = delete;
    TtfFontMetrics& operator=(const TtfFontMetrics&) = delete;

    static Script ScriptOf(char32_t codePoint);

    double Advance(const Font* font, char32_t codePoint, int fontSize) const override;
    double LineHeight(const Font* font, int fontSize) const override;

    // The face of a script at a pixel size (at least 1), opened on first use and kept.
    TTF_Font* Face(Script script, int pixelSize) const;

private:
    TtfFontMetrics() = default;

    mutable std::map<std::pair<Script, int>, TTF_Font*> mFaces;
};

}  // namespace Host
