// The demo's session: the in-process content host over the demo folder the build wrote beside
// the program (<program folder>/demo), with the variant the command line asks for.
#include "Host/DemoSession.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Host/CommandLine.h"
#include "Host/DemoContentHost.h"
#include "Host/HostSettings.h"

namespace Host {

namespace {

// Owns the server, so destroying the session through its base pointer also stops the server and
// joins its thread.
class ContentHostSession : public DemoSession {
public:
    explicit ContentHostSession(DemoContentHost::Options options) : server_(std::move(options)) {}
    std::string Start() { return server_.Start(); }

private:
    DemoContentHost server_;
};

// Linux's /proc/self/exe links to the running program, so the folder does not depend on the
// working directory: /opt/x/launcher-host gives /opt/x/demo. The working directory is used only
// when that link cannot be read.
std::filesystem::path DemoFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error) / "demo";
    return program.parent_path() / "demo";
}

}  // namespace

std::unique_ptr<DemoSession> DemoSession::Start(const CommandLine& options, HostSettings& settings,
                                                std::string* problem) {
    const std::filesystem::path folder = DemoFolder();
    DemoContentHost::Options serve;
    serve.contentRoot = folder / "content";
    serve.certificateFile = folder / "keys" / "server.pem";
    serve.privateKeyFile = folder / "keys" / "server.key";
    serve.maintenance = options.demoMaintenance;
    serve.notice = options.demoNotice;
    serve.forcedUpdate = options.demoForcedUpdate;
    serve.failing = options.demoFailingHost;
    std::error_code error;
    // The error_code overload reports a missing or unreadable folder as false instead of throwing.
    if (!std::filesystem::is_directory(serve.contentRoot, error)) {
        if (problem != nullptr)
            *problem = "no demo content in " + folder.string() + " (build the demo_content target)";
        return nullptr;
    }
    auto session = std::make_unique<ContentHostSession>(std::move(serve));
    std::string base;
    try {
        // Throws when the certificate is unusable or no port can be bound; the early return then
        // destroys the session.
        base = session->Start();
    } catch (const std::runtime_error& e) {
        if (problem != nullptr) *problem = e.what();
        return nullptr;
    }
    settings.confUrl = base + "/clientCfg/{0}";
    settings.confChannelUrl = base + "/clientCfg/{0}{1}";
    settings.updateUrl = base + "/Res";
    settings.caBundle = (folder / "keys" / "ca.pem").string();
    return session;
}

}  // namespace Host
