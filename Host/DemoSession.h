#pragma once

// The demo's part of a run with --demo: starts the in-process content host that serves the demo
// content (with the variant the command line asks for) and points the settings' configuration
// and content URLs and CA bundle at it. It lives for the run; its end stops the server.
//
//   std::unique_ptr<Host::DemoSession> demo = Host::DemoSession::Start(options, settings, &problem);
//   if (!demo) { /* the problem, exit status 1 */ }

#include <memory>
#include <string>

namespace Host {

struct CommandLine;
struct HostSettings;

class DemoSession {
public:
    virtual ~DemoSession() = default;

    // nullptr, with the reason in `problem`, when the demo cannot start.
    static std::unique_ptr<DemoSession> Start(const CommandLine& options, HostSettings& settings,
                                              std::string* problem);
};

}  // namespace Host
