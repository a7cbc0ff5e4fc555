#pragma once

// The engine's numeric codes for the platform it runs on (editors and players alike). The values
// are stored and compared as numbers by callers that map them to operating-system names, so the
// enumeration keeps the engine's numbering; codes without a name here (3 to 6, 9, 10, 12, 14, 15
// and anything above 17) are still representable through a cast:
//
//   Engine::RuntimePlatform other = static_cast<Engine::RuntimePlatform>(6);

namespace Engine {

enum class RuntimePlatform : int {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
};

// Desktop players and editors (macOS, Windows, Linux): where the clients write their files.
constexpr bool IsDesktopPlatform(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::LinuxEditor:
            return true;
        default:
            return false;
    }
}

}  // namespace Engine
