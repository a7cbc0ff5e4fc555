#pragma once

// A texture asset as the kit needs it: a name and a pixel size. Nothing is drawn, so there are
// no pixels. Textures are shared by the widgets, materials and atlases that use them.

#include <string>

class Texture {
public:
    Texture(std::string name, int width, int height)
        : name_(std::move(name)), width_(width), height_(height) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::string name_;
    int width_;
    int height_;
};
