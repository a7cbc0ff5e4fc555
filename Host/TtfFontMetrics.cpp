#include "Host/TtfFontMetrics.h"

#include <algorithm>

#include "Platform/UIKit/DefaultFontMetrics.h"

namespace Host {

namespace {

// Sizes above this are drawn from the largest face; no label of the launcher comes near it.
constexpr int kLargestFace = 512;

}  // namespace

std::shared_ptr<TtfFontMetrics> TtfFontMetrics::Open(std::string* problem) {
    if (TTF_Init() != 0) {
        if (problem != nullptr) *problem = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return nullptr;
    }
    std::shared_ptr<TtfFontMetrics> metrics(new TtfFontMetrics());
    // Both files are opened once now, so a missing font package shows at start rather than as
    // labels that silently print nothing.
    for (Script script : {Script::Narrow, Script::Wide}) {
        if (metrics->Face(script, 16) == nullptr) {
            if (problem != nullptr) {
                *problem = std::string("cannot open the font ") +
                           (script == Script::Narrow ? kNarrowFontFile : kWideFontFile) + ": " +
                           TTF_GetError();
            }
            return nullptr;
        }
    }
    return metrics;
}

TtfFontMetrics::~TtfFontMetrics() {
    for (auto& [key, face] : mFaces) {
        if (face != nullptr) TTF_CloseFont(face);
    }
    TTF_Quit();
}

TtfFontMetrics::Script TtfFontMetrics::ScriptOf(char32_t codePoint) {
    return DefaultFontMetrics::IsWide(codePoint) ? Script::Wide : Script::Narrow;
}

TTF_Font* TtfFontMetrics::Face(Script script, int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, kLargestFace);
    const auto key = std::make_pair(script, pixelSize);
    auto found = mFaces.find(key);
    if (found != mFaces.end()) return found->second;
    TTF_Font* face = TTF_OpenFont(script == Script::Narrow ? kNarrowFontFile : kWideFontFile, pixelSize);
    // A failed open is kept as null too, so it is not tried again every frame.
    mFaces.emplace(key, face);
    return face;
}

double TtfFontMetrics::Advance(const Font* font, char32_t codePoint, int fontSize) const {
    if (fontSize <= 0) return 0;
    TTF_Font* face = Face(ScriptOf(codePoint), fontSize);
    int advance = 0;
    if (face == nullptr || TTF_GlyphMetrics32(face, static_cast<Uint32>(codePoint), nullptr, nullptr, nullptr,
                                              nullptr, &advance) != 0) {
        return DefaultFontMetrics().Advance(font, codePoint, fontSize);
    }
    return advance;
}

double TtfFontMetrics::LineHeight(const Font* font, int fontSize) const {
    if (fontSize <= 0) return 0;
    TTF_Font* face = Face(Script::Narrow, fontSize);
    if (face == nullptr) return DefaultFontMetrics().LineHeight(font, fontSize);
    return TTF_FontHeight(face);
}

}  // namespace Host
