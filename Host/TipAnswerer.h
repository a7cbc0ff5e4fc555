#pragma once

// --auto: answers every tip with its first button once it has been shown for a frame, as a
// player reading it would. A tip that is still shown a second later (the button's double-click
// guard held the click back) is answered again.
//
//   Host::TipAnswerer answerer;
//   ... after each frame: answerer.Watch(Host::LauncherView::Of(*launcher));

#include <string>

namespace Host {

struct LauncherView;

class TipAnswerer {
public:
    static constexpr int kRepeatFrames = 60;

    // Returns true when it clicked a button this frame.
    bool Watch(const LauncherView& view);

private:
    std::string shown_;
    int frames_ = 0;
};

}  // namespace Host
