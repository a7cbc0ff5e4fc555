#pragma once

// The desktop window: an SDL2 window that draws the kit's widgets as they stand after each
// frame and feeds the mouse and the keyboard back into the kit.
//
// Drawing. The design size comes from the first enabled UIRoot (its manual width and height);
// the design rectangle is scaled to fit the window and centred in it, so the window may take any
// size. Widgets are drawn panel by panel in depth order, and by depth within a panel; textures
// and sprites show the image of their texture or sprite name from the images folder when there
// is one ("<name>.png" or "<name>.jpg"), else a flat rectangle of their tint; labels are drawn
// with the desktop's fonts (TtfFontMetrics, which the display also installs as the kit's text
// measurement, so that lines break where they are drawn), each line where the label's alignment
// and pivot place it (UILabel::LineOrigin); clipping panels clip their widgets, and
// every widget is drawn with its final alpha. The engine's sprite renderers (the splash logos)
// are drawn above the UI, centred on their objects, faded by their colour's alpha.
//
// Input. A left mouse press goes to the topmost drawn widget under the pointer that has an event
// receiver at or above it (a disabled box collider on the way makes the widget untouchable), as
// UICamera::Press; the release is UICamera::Release, and a click when it comes up over the object
// it went down on. Escape is the back key (Engine::Input). The window's close button makes
// PumpEvents answer false.
//
//   auto display = SdlDisplay::Open(settings, &problem);
//   display->PumpEvents();
//   display->DrawFrame();
//   display->SaveScreenshot("frame.png");
//
// Main thread only.

#include <memory>
#include <string>

#include "Host/Display.h"
#include "Platform/Engine/Vector3.h"

namespace Engine {
class GameObject;
}

namespace Host {

class SdlDisplay final : public Display {
public:
    // Null (with the reason in `problem`) when SDL cannot open a window.
    static std::unique_ptr<SdlDisplay> Open(const HostSettings& settings, std::string* problem = nullptr);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool PumpEvents() override;
    void DrawFrame() override;
    bool SaveScreenshot(const std::string& path) override;

    // The drawing area in pixels.
    int width() const;
    int height() const;
    // Resizes the window, as a user dragging its border does.
    void Resize(int width, int height);
    // Where a point of the UI's design space (the root's local units, origin at the centre,
    // y up) lands in the window, in pixels from the top-left corner.
    Engine::Vector2 ToWindow(Engine::Vector2 design) const;
    // The reverse: the design-space point under a window pixel.
    Engine::Vector2 ToDesign(Engine::Vector2 window) const;
    // The object a left press at a window pixel goes to, as the last frame was drawn; null when
    // the press goes nowhere.
    Engine::GameObject* ObjectAt(Engine::Vector2 window) const;

private:
    struct State;
    explicit SdlDisplay(std::unique_ptr<State> state);

    std::unique_ptr<State> mState;
};

}  // namespace Host
