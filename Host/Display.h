#pragma once

// The host's window: draws the kit's widgets as they stand after each frame and feeds the
// window's input back into the kit. The frame loop owns one display, or none when headless.
//
//   std::unique_ptr<Host::Display> display = Host::Display::CreateWindowed(settings);
//   while (running) {
//       if (display && !display->PumpEvents()) requestQuit();   // the close button
//       Engine::Player::Instance().Step(1.0 / 60);
//       if (display) display->DrawFrame();
//   }
//
// Main thread only. A display that cannot open its window (no display server) gives nullptr
// from CreateWindowed, and the host runs headless.

#include <memory>
#include <string>

namespace Host {

struct HostSettings;

class Display {
public:
    virtual ~Display() = default;

    // Opens the window; nullptr (with the reason in `problem`) when no window can be opened.
    static std::unique_ptr<Display> CreateWindowed(const HostSettings& settings,
                                                   std::string* problem = nullptr);

    // Hands the window's events to the kit: mouse presses and clicks through UICamera, Escape as
    // the back key. False once the window's close button was pressed.
    virtual bool PumpEvents() = 0;
    // Draws the current scene.
    virtual void DrawFrame() = 0;
    // Writes the last drawn frame as a PNG file; false when nothing was drawn or the file could
    // not be written.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

}  // namespace Host
