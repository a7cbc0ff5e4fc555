#pragma once

// The maintenance window's countdown and its button fade. While the maintenance window is due
// the owner arms a one-second tick on the unscaled clock; each tick refills the countdown label
// from the server clock, and once the server clock has passed the maintenance end the tick is
// dropped and the owner asks the server again. A press of the window's button greys the button
// for three seconds of game time.
//
//   MaintenanceCountdown countdown(launcher, lblMaintainTime, btnMaintainsYES, missing,
//                                  {.serverTime = ..., .maintainEnd = ..., .text = ..., .over = ...});
//   countdown.Arm();
//   ... each frame: countdown.Tick();
//
// The scene references are read at each use; the fade runs on the host, which owns this part.
// Main thread.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "EngineLauncher/MissingSceneObjects.h"
#include "Platform/Engine/Color.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/StringFormat.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "ThirdParty/Util/CBaseTimer.h"

class MaintenanceCountdown {
public:
    // The button's looks: its caption's effect and decoration while active, and both while
    // greyed.
    static constexpr Engine::Color activeEffect{95 / 255.0f, 164 / 255.0f, 160 / 255.0f, 1};
    static constexpr Engine::Color disableEffect{152 / 255.0f, 152 / 255.0f, 152 / 255.0f, 1};
    static constexpr Engine::Color activeEffectBg{117 / 255.0f, 140 / 255.0f, 65 / 255.0f, 1};

    // The countdown's string key and the values it shows, by the largest unit of the time left;
    // no key when a week or more is left.
    struct Countdown {
        std::string key;
        std::vector<int> args;
    };
    static Countdown CountdownFor(Engine::TimeSpan left);

    struct Owner {
        // The server clock and the configured maintenance end.
        std::function<Engine::DateTime()> serverTime;
        std::function<Engine::DateTime()> maintainEnd;
        // The localised text of a key with its values; a text whose format items do not fit
        // comes back unformatted.
        std::function<std::string(const std::string& key, std::span<const Engine::FormatArg> args)> text;
        // The maintenance is over: ask the server whether the launch may go on.
        std::function<void()> over;
    };

    MaintenanceCountdown(Engine::MonoBehaviour& host, const Engine::WeakRef<UILabel>& lblMaintainTime,
                         const Engine::WeakRef<UIButton>& btnMaintainsYES, MissingSceneObjects& missing,
                         Owner owner)
        : host_(&host),
          lblMaintainTime_(lblMaintainTime),
          btnMaintainsYES_(btnMaintainsYES),
          missing_(&missing),
          owner_(std::move(owner)) {}
    // Bound to its host and its fields: a copy would run on the original's.
    MaintenanceCountdown(const MaintenanceCountdown&) = delete;
    MaintenanceCountdown& operator=(const MaintenanceCountdown&) = delete;

    // A one-second tick on the unscaled clock that restarts from now.
    void Arm();
    void Clear();
    // The frame's look at the tick: on each second the label is refilled, and the tick ends once
    // the maintenance is over.
    void Tick();
    // Fills the countdown label; false once the server clock has passed the maintenance end.
    bool UpdateTime();
    // Greys the button for three seconds of game time, restarting a fade under way.
    void Fade();

    const ThirdParty::CBaseTimer* timer() const { return timer_.get(); }
    Engine::Coroutine fade() const { return fade_; }

private:
    Engine::Routine DoAlphaAnimation();

    Engine::MonoBehaviour* host_;
    const Engine::WeakRef<UILabel>& lblMaintainTime_;
    const Engine::WeakRef<UIButton>& btnMaintainsYES_;
    MissingSceneObjects* missing_;
    Owner owner_;
    std::unique_ptr<ThirdParty::CBaseTimer> timer_;
    Engine::Coroutine fade_;
};
