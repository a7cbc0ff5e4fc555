#pragma once

// A 2D sprite asset: a named rectangle of a texture, in the texture's pixels. Sprites are shared
// by the widgets and buttons that show them and compared by identity.
//
//   auto icon = std::make_shared<Sprite>("icon", atlasTexture, Rect(0, 0, 64, 32));

#include <memory>
#include <string>

#include "Platform/UIKit/Rect.h"

class Texture;

class Sprite {
public:
    Sprite(std::string name, std::shared_ptr<Texture> texture, const Rect& rect)
        : name_(std::move(name)), texture_(std::move(texture)), rect_(rect) {}
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
};
