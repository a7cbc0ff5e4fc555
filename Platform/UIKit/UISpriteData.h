#pragma once

// One sprite of an atlas: its name and where it sits in the atlas texture, in pixels, with its
// nine-slice borders.

#include <string>

struct UISpriteData {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int borderLeft = 0;
    int borderRight = 0;
    int borderTop = 0;
    int borderBottom = 0;
};
