#pragma once

// --auto: answers the launcher's tips as a careful script would.
//  - A tip that asks (the size prompt, the store's message, the app update) is answered with
//    its first button once it has been shown for a frame, as a player reading it would; the
//    notice window is closed with its button the same way. A tip still shown a second later
//    (the button's double-click guard held the click back) is answered again.
//  - A failure is retried with its first button after a wait that grows (kRetryWaitSeconds);
//    the third failure of the run is not retried: the answerer gives up, and the host ends
//    with its own status.
//  - The repair is never pressed: it deletes the installed version. A failure whose only way on
//    is the repair gives up at once; the repair's question and the quit question are left alone.
//  - The maintenance window is left alone: its button only asks again, so pressing it would
//    poll the host once a second.
//
//   Host::TipAnswerer answerer;
//   ... after each frame:
//   Host::TipAnswerer::Answer answer = answerer.Watch(view, kinds.KindOf(view), secondsSinceStart);
//   if (answer.outcome == Host::TipAnswerer::Outcome::GaveUp) end(answer.reason);

#include <string>

#include "Host/TipKinds.h"

namespace Host {

struct LauncherView;

class TipAnswerer {
public:
    static constexpr int kRepeatFrames = 60;
    // The failure that is not retried.
    static constexpr int kGiveUpAt = 3;
    // The wait before the retry after the first and the second failure.
    static constexpr double kRetryWaitSeconds[kGiveUpAt - 1] = {1.0, 2.0};

    enum class Outcome { None, Pressed, GaveUp };
    struct Answer {
        Outcome outcome = Outcome::None;
        // For GaveUp: the tip it gave up at, and why.
        std::string reason;
    };

    // `now` is any clock in seconds that runs with real time.
    Answer Watch(const LauncherView& view, TipKinds::Kind kind, double now);
    // A tip that asks: true when it pressed a button this frame.
    bool Watch(const LauncherView& view) { return Watch(view, TipKinds::Ask, 0).outcome == Outcome::Pressed; }
    int failures() const { return failures_; }

    // Whether the answerer would press the first button of a tip of this kind (tests).
    static bool Presses(TipKinds::Kind kind);

private:
    // Counts the frames the same window has been shown and says when to press its button.
    struct Watched {
        std::string shown;
        int frames = 0;
        bool Due(const std::string& line);
    };
    Watched tip_;
    Watched notice_;
    int failures_ = 0;
    // The failure being waited on: its tip line, since when, and whether it was counted.
    bool failureOpen_ = false;
    std::string failureLine_;
    double failureSince_ = 0;
};

}  // namespace Host
