#pragma once

// The root of a UI hierarchy, and the kit's static hooks into the host application.
//
// Hooks (process-wide, empty by default; main thread only):
//   getShader        supplies every shader the kit looks up by name (see FindShader);
//   getTrueTypeFont  maps a label's first font to the font it is to use; labels ask it each
//                    time they are enabled.
// The launcher fills `getShader` at start-up and empties it before it hands over to the game:
//
//   UIRoot::getShader() = [this](const std::string& name) { return GetShader(name); };
//   ...
//   UIRoot::getShader() = nullptr;
//
// Each enabled root is in `list()`, in the order they were enabled; its manual size is the
// UI's design size.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/MonoBehaviour.h"

namespace Engine {
class Shader;
}
class Font;

class UIRoot : public Engine::MonoBehaviour {
public:
    using GetShader = std::function<Engine::Shader*(const std::string& name)>;
    using GetTrueTypeFont = std::function<std::shared_ptr<Font>(const std::shared_ptr<Font>& font)>;

    static GetShader& getShader();
    static GetTrueTypeFont& getTrueTypeFont();

    // The kit's one shader look-up by name. With `getShader` set it returns what the hook returns,
    // even nothing, and asks nobody else; with the hook empty it asks the engine's registry.
    static Engine::Shader* FindShader(const std::string& name);

    // Enabled roots, in the order they were enabled.
    static const std::vector<UIRoot*>& list();

    UIRoot() = default;
    UIRoot(const UIRoot&) = default;

    // The design size the UI is laid out for.
    int manualWidth = 1280;
    int manualHeight = 720;

    // Local units per screen pixel: the design height over the screen height.
    double pixelSizeAdjustment() const;

    // Empties both hooks and the list of roots (tests).
    static void ResetForTests();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<UIRoot*>& Roots();
};
