#pragma once

// A progress bar whose foreground is a thumb of adjustable size: `value` is where the visible
// part of the content starts (0 to 1) and `barSize` how much of the content is visible. A change
// of either runs the onChange delegates.

#include "Platform/UIKit/UIProgressBar.h"

class UIScrollBar : public UIProgressBar {
public:
    UIScrollBar() = default;
    UIScrollBar(const UIScrollBar&) = default;

    float barSize() const { return mSize; }
    // Clamped to 0..1.
    void SetBarSize(float value);

    void ForceUpdate() override;

protected:
    float mSize = 1;
};
