#pragma once

// A saved screenshot read back as RGBA pixels, for the window tests to check colours at points
// and count them in rows and boxes.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <ostream>
#include <string>

namespace TestSupport {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class Picture {
public:
    explicit Picture(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (surface_ != nullptr) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb At(int x, int y) const {
        const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels of that colour in the row from x0 to x1 (exclusive).
    int CountInRow(int y, int x0, int x1, const Rgb& colour) const { return Count(x0, y, x1, y + 1, colour); }
    // Pixels of that colour in the box [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, const Rgb& colour) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += At(x, y) == colour ? 1 : 0;
        }
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace TestSupport
