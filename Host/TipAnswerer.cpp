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

bool TipAnswerer::Presses(TipKinds::Kind kind) {
    return kind == TipKinds::Ask || kind == TipKinds::StoreUpdate || kind == TipKinds::Failure;
}

TipAnswerer::Answer TipAnswerer::Watch(const LauncherView& view, TipKinds::Kind kind, double now) {
    Answer answer;
    const bool tip = view.tipShown && !view.buttons.empty();
    const std::string line = tip ? view.TipLine() : std::string();
    if (tip && (kind == TipKinds::OffersRepair || kind == TipKinds::RepairQuestion)) {
        answer.outcome = Outcome::GaveUp;
        answer.reason = "only the repair leads on from \"" + line + "\", and --auto never repairs";
        return answer;
    }
    if (tip && kind == TipKinds::Failure) {
        tip_.Due(std::string());
        // A failure tip seen for the first time, or again after its retry was pressed.
        if (!failureOpen_ || line != failureLine_) {
            failureOpen_ = true;
            failureLine_ = line;
            failureSince_ = now;
            ++failures_;
        }
        if (failures_ >= kGiveUpAt) {
            answer.outcome = Outcome::GaveUp;
            answer.reason = "failure " + std::to_string(failures_) + " of " + std::to_string(kGiveUpAt) +
                            ": \"" + line + "\"";
            return answer;
        }
        if (now - failureSince_ >= kRetryWaitSeconds[failures_ - 1] && Press(view.buttons.front().button)) {
            // The next failure tip, whatever its text, is the retry's own failure.
            failureOpen_ = false;
            answer.outcome = Outcome::Pressed;
        }
        return answer;
    }
    const bool pressable = tip && Presses(kind);
    if (tip_.Due(pressable ? line : std::string()) && Press(view.buttons.front().button))
        answer.outcome = Outcome::Pressed;
    const bool notice = view.notice && view.noticeButton.button.get() != nullptr;
    if (notice_.Due(notice ? *view.notice : std::string()) && answer.outcome != Outcome::Pressed &&
        Press(view.noticeButton.button))
        answer.outcome = Outcome::Pressed;
    return answer;
}

}  // namespace Host
