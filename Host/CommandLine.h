#pragma once

// The host's command line:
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
        "  EVENT: tip, download-50, hand-over\n"
        "exit status: 0 quit or handed over, 1 usage or other start failure, 2 settings, "
        "7 another launcher-host holds the persistent-data folder, 128+N stopped by signal N\n";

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

    // The arguments after the program's name. nullopt, with the reason, for an unknown option, a
    // missing value or an unknown event.
    static std::optional<CommandLine> Parse(std::span<const std::string> args, std::string* problem);
};

}  // namespace Host
