#pragma once

// --auto: answers every tip with its first button once it has been shown for a frame, as a
// player reading it would, and closes the notice window with its button the same way. A tip
// that is still shown a second later (the button's double-click guard held the click back) is
// answered again. The maintenance window is left alone: its button only asks again, so
// pressing it would poll the host once a second.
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
    // Counts the frames the same window has been shown and says when to press its button.
    struct Watched {
        std::string shown;
        int frames = 0;
        bool Due(const std::string& line);
    };
    Watched tip_;
    Watched notice_;
};

}  // namespace Host
