/*
 * Turns the launcher's texts into a share in each LateUpdate and applies it to the bar's children
 * and the fill's width. Both objects are held weakly: without the launcher the bar hides, without
 * the fill nothing is updated.
 */
#include "Host/LoadingBarFill.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "EngineLauncher/ready.h"
#include "Host/LauncherView.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UIKit/UIWidget.h"

namespace Host {

void LoadingBarFill::Attach(ready* launcher, UIWidget* fill, int fullWidth) {
    launcher_ = launcher;
    fill_ = fill;
    fullWidth_ = fullWidth;
    // Sets the bar at once instead of leaving its initial look until the next late update.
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

std::optional<double> LoadingBarFill::ShownShare(const ready& launcher) {
    LauncherView view = LauncherView::Of(launcher);
    // The percent label wins over the step text; shown but unreadable, it gives an empty bar, not
    // a hidden one.
    if (view.progress) return ShareOf(*view.progress);
    if (view.downloadPercent) return std::clamp(*view.downloadPercent / 100.0, 0.0, 1.0);
    return std::nullopt;
}

void LoadingBarFill::LateUpdate() {
    UIWidget* fill = fill_.get();
    ready* launcher = launcher_.get();
    if (fill == nullptr) return;
    std::optional<double> share = launcher != nullptr ? ShownShare(*launcher) : std::nullopt;
    for (int i = 0; i < transform()->childCount(); ++i) {
        transform()->GetChild(i)->gameObject()->SetActive(share.has_value());
    }
    if (!share) return;
    // The kit's widgets are at least 2 units wide; an empty bar hides its fill instead.
    int width = static_cast<int>(std::lround(*share * fullWidth_));
    // A share of 0.375 of 800 gives 300 units; 0.001 rounds to 1, so the fill turns transparent.
    fill->SetAlpha(width >= 2 ? 1.0f : 0.0f);
    fill->SetWidth(std::max(width, 2));
}

}  // namespace Host
