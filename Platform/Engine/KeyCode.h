#pragma once

// Keys the host can report to `Input`. Only the keys the system reacts to are named; the device
// back key arrives as `Escape`. Values follow the keys' ASCII codes where they have one.

namespace Engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
};

}  // namespace Engine
