#pragma once

// A window that the remote configuration opens for a span of server time: the maintenance
// window and the notice window are both one of these. It holds the player's dismissal for the
// run of the launcher and shows the configured content in the scene's pieces.
//
//   TimedWindow notice{{"goLoginBox", "scrollViewLoginBox", "lblLoginBoxContent", "btnLoginBoxYES"}};
//   if (TimedWindow::IsOpen(conf.loginBox, serverNow) && !notice.confirmed)
//       notice.Show(scene, conf.loginBox.content, caption, missing);
//
// Main thread.

#include <string>

#include "EngineLauncher/MissingSceneObjects.h"
#include "EngineLauncher/RemoteConf.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScrollView.h"

class TimedWindow {
public:
    // The scene's pieces of one window, and their names for the missing-object report.
    struct Scene {
        Engine::WeakRef<Engine::GameObject> window;
        Engine::WeakRef<UIScrollView> scrollView;
        Engine::WeakRef<UILabel> content;
        Engine::WeakRef<UIButton> button;
    };
    struct Names {
        const char* window;
        const char* scrollView;
        const char* content;
        const char* button;
    };

    // Whether the configuration switched the window on and `now` (device-local server time)
    // lies within its span, both ends included.
    static bool IsOpen(const RemoteConf::Window& conf, Engine::DateTime now) {
        return conf.on && conf.start <= now && now <= conf.end;
    }

    // Shows the window with `content` scrolled to the top and `caption` on its button; false
    // (reported) when the scene has no window.
    bool Show(const Scene& scene, const std::string& content, const std::string& caption,
              MissingSceneObjects& missing) const;
    static void Hide(const Scene& scene);

    Names names;
    // The player pressed the window's button in this run of the launcher.
    bool confirmed = false;
};
