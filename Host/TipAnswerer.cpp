#include "Host/TipAnswerer.h"

#include "Host/LauncherView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"

namespace Host {

bool TipAnswerer::Watch(const LauncherView& view) {
    if (!view.tipShown || view.buttons.empty()) {
        shown_.clear();
        frames_ = 0;
        return false;
    }
    std::string line = view.TipLine();
    if (line != shown_) {
        shown_ = line;
        frames_ = 0;
        return false;
    }
    ++frames_;
    if (frames_ != 1 && frames_ % kRepeatFrames != 1) return false;
    UIButton* first = view.buttons.front().button.get();
    if (first == nullptr) return false;
    UICamera::Tap(first->gameObject(), -1);
    return true;
}

}  // namespace Host
