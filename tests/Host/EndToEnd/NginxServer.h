#pragma once

// Debian's nginx as a static content host for a test: started in the foreground with a config
// of its own in a prefix folder of its own, TLS on a free loopback port with the given
// certificate, serving `root` as it is; stopped (and waited for) by the destructor.
//
//   TestSupport::NginxServer nginx(contentRoot, certificate, key, prefix);
//   std::string base = nginx.BaseUrl();    // "https://127.0.0.1:PORT"

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace TestSupport {

class NginxServer {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    // Throws std::runtime_error when nginx does not start or does not accept connections within
    // a few seconds (the reason and nginx's error log in the message).
    NginxServer(const std::filesystem::path& root, const std::filesystem::path& certificate,
                const std::filesystem::path& key, const std::filesystem::path& prefix);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // nginx's config as written, for a failure message.
    const std::string& Config() const { return config_; }

    // The config file's text for a port, the paths given and the prefix folder.
    static std::string ConfigText(int port, const std::filesystem::path& root,
                                  const std::filesystem::path& certificate, const std::filesystem::path& key,
                                  const std::filesystem::path& prefix);

private:
    bool TryStart(const std::filesystem::path& root, const std::filesystem::path& certificate,
                  const std::filesystem::path& key);
    void Stop();

    std::filesystem::path prefix_;
    std::string config_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace TestSupport
