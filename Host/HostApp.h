#pragma once

// The desktop host program: reads the command line and the settings, applies them, registers
// the device-like Java side and the first scene, runs the start-up phases and then the player
// loop on the real clock at 60 frames a second, in a window or headless, until the app quits or
// two seconds after the game was handed over.
//
//   int main(int argc, char** argv) { return Host::HostApp::Main(argc, argv); }
//
// Exit status: 0 when the app quits or after the hand-over; 2 for a settings file that is
// missing or malformed (one line on standard error naming the setting and the file); 7 when
// another host holds the persistent-data folder (one line naming the folder and the holder's
// process id, before anything there is touched); 1 for any other start failure; 128 + the
// signal when SIGINT or SIGTERM stopped it (after the same orderly end as a quit).

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace Host {

class HostApp {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;
    // Frames keep running this long after the hand-over, so the game's first frames run too.
    static constexpr double kAfterHandOverSeconds = 2.0;

    HostApp() = delete;

    static int Main(int argc, char** argv);
    // `program` is the binary's own path (the default settings are found next to it); `args`
    // the arguments after it.
    static int Run(const std::filesystem::path& program, std::span<const std::string> args, std::ostream& out,
                   std::ostream& err);
};

}  // namespace Host
