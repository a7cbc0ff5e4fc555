#pragma once

// The first scene's images for window tests, each one flat colour, so that every widget can be
// told apart on screen: "background", "panel", "button", "bar" and "bar_fill".
//
//   TestSupport::SceneImages::Write(folder / "images");
//   EXPECT_EQ(picture.At(330, 190), TestSupport::SceneColours::kPanel);

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/Host/Window/Picture.h"

namespace TestSupport {

// The images' colours; a test takes them in with `using namespace TestSupport::SceneColours;`.
namespace SceneColours {
constexpr Rgb kBackground{40, 40, 40};
constexpr Rgb kPanel{128, 0, 0};
constexpr Rgb kButton{0, 0, 160};
constexpr Rgb kBar{0, 0, 255};
constexpr Rgb kBarFill{0, 255, 0};
}  // namespace SceneColours

struct SceneImages {
    // An 8 by 8 PNG of one colour.
    static void WriteFlat(const std::filesystem::path& file, const Rgb& colour) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) throw std::runtime_error("cannot make a surface");
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
        const int saved = IMG_SavePNG(surface, file.c_str());
        SDL_FreeSurface(surface);
        if (saved != 0) throw std::runtime_error("cannot write " + file.string());
    }

    // Every image of the scene into `folder` (made when missing).
    static void Write(const std::filesystem::path& folder) {
        using namespace SceneColours;
        std::filesystem::create_directories(folder);
        for (const auto& [name, colour] : {std::pair{"background", kBackground}, std::pair{"panel", kPanel},
                                           std::pair{"button", kButton}, std::pair{"bar", kBar},
                                           std::pair{"bar_fill", kBarFill}}) {
            WriteFlat(folder / (std::string(name) + ".png"), colour);
        }
    }
};

}  // namespace TestSupport
