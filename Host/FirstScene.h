#pragma once

// The app's first scene, "Launch", laid out as the shipped app lays it out: the splash object
// "CI" with the splash root and its two logos, and the UI root (its manual size is the scene's
// design size, from which the window scales) holding the launcher root with the `ready`
// component and its windows, labels, buttons (each with its "txt" caption), the loading bar and
// the three UI shaders. The UI-string and version texts are the resources "UIString" and
// "Version" of the app's resources folder. Textures are named after the image files of the
// images folder ("background", "logo", "logo1", "logo2", "panel", "button", "bar", "bar_fill");
// their pixel sizes are read from those PNG files when they exist. The tip, maintenance and
// notice windows are modal: each draws in a panel of its own above the main screen, behind a veil
// that dims the screen and takes the presses that miss the window's own buttons.
//
//   Host::FirstScene::Register(settings.imagesFolder);
//   Engine::Player::Instance().Boot(Host::FirstScene::kName);

#include <string>
#include <string_view>

namespace Host {

class FirstScene {
public:
    static constexpr std::string_view kName = "Launch";
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;
    // Names of the scene's objects that the host itself looks at.
    static constexpr std::string_view kLauncherRoot = "Launcher";
    static constexpr std::string_view kBarFill = "BarFill";

    FirstScene() = delete;

    // Registers the scene's builder with the engine.
    static void Register(std::string imagesFolder);
    // Builds the scene's objects (the builder Register installs).
    static void Build(const std::string& imagesFolder);
};

}  // namespace Host
