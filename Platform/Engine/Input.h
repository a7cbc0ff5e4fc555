#pragma once

// Key edges as the frame sees them. The host (or a test) reports a press at any time between
// frames with `PressKey`; the player calls `BeginFrame` once at the start of each frame, which
// makes the presses reported since the previous frame the keys "down" during this one. A key is
// down for exactly one frame per press batch.
//
//   Engine::Input::PressKey(Engine::KeyCode::Escape);   // host, between frames
//   Engine::Input::BeginFrame();                         // player, frame start
//   if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) RequestQuitGame();
//
// Threading: `PressKey` may be called from any thread (a terminal reader, for instance); the rest
// belongs to the main thread.

#include "Platform/Engine/KeyCode.h"

namespace Engine {

class Input {
public:
    static void PressKey(KeyCode key);
    static void BeginFrame();
    // True during the frame that followed a press of the key.
    static bool GetKeyDown(KeyCode key);
    // Forgets pending and current presses.
    static void ResetForTests();
};

}  // namespace Engine
