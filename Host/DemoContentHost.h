#pragma once

// The demo's content host: an HTTPS server on loopback, in the host's own process, serving the
// demo content tree that the build writes with the packaging tool (the configuration document,
// "MaxResVersion.txt", the version list, the signed update package, the store-update document),
// with the demo's own certificate made at build time. Options change what it serves, for the
// demo's variants (maintenance, notice, forced update, a failing host). The variants' window
// bounds are written as the device's wall-clock time (Engine::TimeZoneSetting), as the launcher
// reads them.
//
//   Host::DemoContentHost server(Host::DemoContentHost::Options{contentRoot, certFile, keyFile});
//   std::string base = server.Start();     // "https://127.0.0.1:PORT"
//   // configuration: base + "/clientCfg/{0}", resources: base + "/Res"
//
// The server answers on its own threads; Stop (or the destructor) ends them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Host {

class DemoContentHost {
public:
    struct Options {
        std::filesystem::path contentRoot;
        std::filesystem::path certificateFile;
        std::filesystem::path privateKeyFile;
        bool maintenance = false;
        bool notice = false;
        bool forcedUpdate = false;
        bool failing = false;
    };

    explicit DemoContentHost(Options options);
    ~DemoContentHost();
    DemoContentHost(const DemoContentHost&) = delete;
    DemoContentHost& operator=(const DemoContentHost&) = delete;

    // Starts serving on a free loopback port; the base URL, without a trailing slash. Throws
    // std::runtime_error when it cannot listen.
    std::string Start();
    void Stop();

    // The file below `contentRoot` that a request path ("/Res/android/...") names, or nothing
    // when the path is not a plain one ("..", ".", empty components, backslashes) or leads out of
    // the tree through a link. Whether the file exists is not checked.
    static std::optional<std::filesystem::path> ContentFile(const std::filesystem::path& contentRoot,
                                                            std::string_view requestPath);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Host
