/*
 * Taps the first tip button or the notice button from per-frame views, with a separate frame
 * counter for each window.
 */
#include "Host/TipAnswerer.h"

#include "Host/LauncherView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"

namespace Host {

namespace {

bool Press(const Engine::WeakRef<UIButton>& ref) {
    UIButton* button = ref.get();
    if (button == nullptr) return false;
    UICamera::Tap(button->gameObject(), -1);
    return true;
}

}  // namespace

bool TipAnswerer::Watched::Due(const std::string& line) {
    if (line.empty()) {
        shown.clear();
        frames = 0;
        return false;
    }
    if (line != shown) {
        shown = line;
        frames = 0;
        return false;
    }
    ++frames;
    // With 60, true on counts 1, 61 and 121; count 1 is the line's second consecutive frame.
    return frames % kRepeatFrames == 1;
}

bool TipAnswerer::Watch(const LauncherView& view) {
    bool pressed = false;
    const bool tip = view.tipShown && !view.buttons.empty();
    if (tip_.Due(tip ? view.TipLine() : std::string())) pressed = Press(view.buttons.front().button);
    const bool notice = view.notice && view.noticeButton.button.get() != nullptr;
    // Due comes first so the notice's count advances even when the tip took this frame's single
    // tap.
    if (notice_.Due(notice ? *view.notice : std::string()) && !pressed)
        pressed = Press(view.noticeButton.button);
    return pressed;
}

}  // namespace Host
