#include "Platform/UIKit/UIScrollBar.h"

#include <algorithm>

void UIScrollBar::SetBarSize(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == mSize) return;
    mSize = value;
    ForceUpdate();
    NotifyChange();
}

// The thumb's size and place are not drawn here, so there is nothing to bring in line.
void UIScrollBar::ForceUpdate() {}
