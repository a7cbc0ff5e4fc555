#include "Host/LoadingBarFill.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIWidget.h"

namespace Host {

void LoadingBarFill::Attach(UILabel* percentLabel, UIWidget* fill, int fullWidth) {
    percentLabel_ = percentLabel;
    fill_ = fill;
    fullWidth_ = fullWidth;
    LateUpdate();
}

double LoadingBarFill::ShareOf(std::string_view percentText) {
    if (percentText.empty() || percentText.back() != '%') return 0;
    std::string_view number = percentText.substr(0, percentText.size() - 1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return 0;
    return std::clamp(value / 100.0, 0.0, 1.0);
}

void LoadingBarFill::LateUpdate() {
    UIWidget* fill = fill_.get();
    if (fill == nullptr) return;
    UILabel* label = percentLabel_.get();
    double share = label != nullptr ? ShareOf(label->text()) : 0;
    // The kit's widgets are at least 2 units wide; an empty bar hides its fill instead.
    int width = static_cast<int>(std::lround(share * fullWidth_));
    fill->SetAlpha(width >= 2 ? 1.0f : 0.0f);
    fill->SetWidth(std::max(width, 2));
}

}  // namespace Host
