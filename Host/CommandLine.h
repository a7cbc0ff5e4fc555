#pragma once

// The host's command line:
//   launcher-host --help
//   launcher-host [--settings FILE] [--headless] [--auto] [--screenshot FILE]
//                 [--screenshot-on EVENT=FILE]... [--demo] [--demo-maintenance] [--demo-notice]
//                 [--demo-forced-update] [--demo-failing-host]
// EVENT is "tip" (a tip window is shown), "download-50" (the download reached 50 %) or
// "hand-over" (the game was called).
//
//   std::string problem;
//   std::optional<Host::CommandLine> options = Host::CommandLine::Parse(args, &problem);

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

struct CommandLine {
    static constexpr std::string_view kUsage =
        "usage: launcher-host [--settings FILE] [--headless] [--auto] [--screenshot FILE] "
        "[--screenshot-on EVENT=FILE]... [--demo] [--demo-maintenance] [--demo-notice] "
        "[--demo-forced-update] [--demo-failing-host]\n"
        "       launcher-host --help\n"
        "  EVENT: tip, download-50, hand-over\n"
        "  --auto answers the tips by itself: it retries a failure after 1 s, then 2 s, gives up at\n"
        "  the third, and never presses the repair\n";
    // The usage with the table of exit statuses, as --help prints it.
    static std::string Help();

    struct ScreenshotOn {
        std::string event;
        std::string file;
        friend bool operator==(const ScreenshotOn&, const ScreenshotOn&) = default;
    };

    std::optional<std::string> settingsFile;
    bool headless = false;
    bool autoAnswer = false;
    std::optional<std::string> screenshot;
    std::vector<ScreenshotOn> screenshotOn;
    bool demo = false;
    bool demoMaintenance = false;
    bool demoNotice = false;
    bool demoForcedUpdate = false;
    bool demoFailingHost = false;
    // --help (or -h): print the usage and exit with 0, whatever else is given.
    bool help = false;

    // The arguments after the program's name. nullopt, with the reason, for an unknown option, a
    // missing value or an unknown event.
    static std::optional<CommandLine> Parse(std::span<const std::string> args, std::string* problem);
};

}  // namespace Host
