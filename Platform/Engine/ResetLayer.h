#pragma once

// The layers that own process-wide state, lowest first. A layer may use the layers below it, so
// a full reset runs from the top down: an upper layer lets go of what it holds in a lower one
// (a Java handle, a player hook, a scene object) before the lower one is emptied.

namespace Engine {

enum class ResetLayer {
    Engine,    // the engine stand-in: routines, messages, clocks, facts, preferences
    Scene,     // the engine's scene objects: destroyed after the layers above have let go of their
               // slots and before the rest of the engine, so that what their destruction posts or
               // starts is cleared too
    Platform,  // Java bridge, crypto, UI kit, crash-report and analytics clients
    Sdk,       // the publisher SDK bridge
    Services,  // client services and the platform wrapper
    Launcher,  // the boot splash and the launcher
};

}  // namespace Engine
