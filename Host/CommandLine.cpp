#include "Host/CommandLine.h"

#include <array>

#include "Host/RunEnding.h"

namespace Host {

namespace {

// The unknown-event message below and the usage text spell these names out again, so a new event
// means changing all three.
constexpr std::array<std::string_view, 3> kEvents = {"tip", "download-50", "hand-over"};

}  // namespace

std::string CommandLine::Help() { return std::string(kUsage) + std::string(RunEnding::kTable); }

std::optional<CommandLine> CommandLine::Parse(std::span<const std::string> args, std::string* problem) {
    CommandLine line;
    auto fail = [&](std::string reason) -> std::optional<CommandLine> {
        if (problem != nullptr) *problem = std::move(reason);
        return std::nullopt;
    };
    // Asked for help, the user gets it, whatever else the line holds.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            return line;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].empty()) return nullptr;
            return &args[++i];
        };
        if (arg == "--settings" || arg == "--screenshot" || arg == "--screenshot-on") {
            const std::string* given = value();
            if (given == nullptr) return fail(arg + " needs a value");
            if (arg == "--settings") {
                line.settingsFile = *given;
            } else if (arg == "--screenshot") {
                line.screenshot = *given;
            } else {
                size_t equals = given->find('=');
                if (equals == std::string::npos || equals + 1 == given->size()) {
                    return fail("--screenshot-on needs EVENT=FILE");
                }
                std::string event = given->substr(0, equals);
                bool known = false;
                for (std::string_view name : kEvents) known = known || name == event;
                if (!known) return fail("--screenshot-on: unknown event (tip, download-50, hand-over)");
                line.screenshotOn.push_back({event, given->substr(equals + 1)});
            }
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--auto") {
            line.autoAnswer = true;
        } else if (arg == "--demo") {
            line.demo = true;
        } else if (arg == "--demo-maintenance") {
            line.demoMaintenance = true;
        } else if (arg == "--demo-notice") {
            line.demoNotice = true;
        } else if (arg == "--demo-forced-update") {
            line.demoForcedUpdate = true;
        } else if (arg == "--demo-failing-host") {
            line.demoFailingHost = true;
        } else {
            return fail("unknown option " + arg);
        }
    }
    // The demo's variants are variants of the demo.
    if (line.demoMaintenance || line.demoNotice || line.demoForcedUpdate || line.demoFailingHost)
        line.demo = true;
    return line;
}

}  // namespace Host
