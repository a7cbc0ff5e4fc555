#pragma once

// What the launcher shows the player, read from its scene each frame: the step text, the tip
// window (its text and the captions of the buttons shown, first to last), the percent of the
// loading bar, the enter-game and repair buttons, and the download's share from the update's
// step. The host prints it headless, answers tips with --auto and takes its
// screenshots when something appears.
//
//   Host::LauncherView view = Host::LauncherView::Of(*launcher);
//   if (view.tipShown) UICamera::Click(view.buttons.front().button->gameObject());

#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Object.h"

class ready;
class UIButton;

namespace Host {

struct LauncherView {
    struct Button {
        std::string caption;
        Engine::WeakRef<UIButton> button;
    };

    // The loading screen's step text, when the loading screen is shown.
    std::optional<std::string> step;
    // The tip window (or, after repeated failures, the enter-game and repair buttons).
    bool tipShown = false;
    std::string tipText;
    std::vector<Button> buttons;
    // No tip window, but the enter-game and repair buttons the third update failure shows.
    bool repairButtons = false;
    // The resource update stands failed (its retry tip is up, or the buttons above).
    bool updateFailed = false;
    // The loading bar's percent text, when it is shown.
    std::optional<std::string> progress;
    // The download's share (0 to 100) while the update downloads.
    std::optional<double> downloadPercent;
    // The maintenance window: its text and its button; the countdown is left out, so the
    // window reads the same while it counts.
    std::optional<std::string> maintenance;
    // The notice window: its text and its button.
    std::optional<std::string> notice;
    Button noticeButton;

    static LauncherView Of(const ready& launcher);

    // The tip as the host prints it: "<text> [<first button>] [<second button>]".
    std::string TipLine() const;
};

}  // namespace Host
