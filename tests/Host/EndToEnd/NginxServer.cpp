/*
 * Runs a private nginx child process for one test and ties its life to a C++ object. The
 * constructor makes up to three attempts; each picks a free loopback port, writes a config for it,
 * spawns nginx and polls until the port accepts a connection or the child exits. The process id is
 * the shared state: it is positive only while there is a child to stop and reap, and the start and
 * stop paths both set it back to -1. A failed attempt therefore leaves no child behind for the
 * next one.
 */
#include "tests/Host/EndToEnd/NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace TestSupport {

namespace {

// A port the kernel hands out as free; nginx binds it a moment later (a start that loses it to
// another program is tried again on a new one).
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("nginx: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port in the address is still 0, which asks the kernel to choose; getsockname then reads
    // back the choice. If either call fails, port stays 0, and the throw waits until the socket is
    // closed.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    if (port == 0) throw std::runtime_error("nginx: no free loopback port");
    return port;
}

// Probes with a plain TCP connect and closes at once, with no TLS handshake. True means that
// something listens on the port, not that the certificate or the content is right.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A file that cannot be opened gives an empty string, so a missing log does not replace the start
// failure being reported.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string NginxServer::ConfigText(int port, const std::filesystem::path& root,
                                    const std::filesystem::path& certificate,
                                    const std::filesystem::path& key, const std::filesystem::path& prefix) {
    const std::string p = prefix.string();
    // One process in the foreground, every file it writes in the prefix folder, so the test
    // needs no system folder and stopping it is stopping one child.
    return "daemon off;\n"
           "master_process off;\n"
           "worker_processes 1;\n"
           "pid " +
           p +
           "/nginx.pid;\n"
           "error_log " +
           p +
           "/error.log info;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  access_log " +
           p +
           "/access.log;\n"
           "  client_body_temp_path " +
           p +
           "/client_body;\n"
           "  proxy_temp_path " +
           p +
           "/proxy;\n"
           "  fastcgi_temp_path " +
           p +
           "/fastcgi;\n"
           "  uwsgi_temp_path " +
           p +
           "/uwsgi;\n"
           "  scgi_temp_path " +
           p +
           "/scgi;\n"
           "  types { application/json json; text/plain txt; application/xml xml; application/zip zip; }\n"
           "  default_type application/octet-stream;\n"
           "  server {\n"
           "    listen 127.0.0.1:" +
           std::to_string(port) +
           " ssl;\n"
           "    ssl_certificate " +
           certificate.string() +
           ";\n"
           "    ssl_certificate_key " +
           key.string() +
           ";\n"
           "    root " +
           root.string() +
           ";\n"
           "    location / { try_files $uri =404; }\n"
           "  }\n"
           "}\n";
}

NginxServer::NginxServer(const std::filesystem::path& root, const std::filesystem::path& certificate,
                         const std::filesystem::path& key, const std::filesystem::path& prefix)
    : prefix_(prefix) {
    std::filesystem::create_directories(prefix_);
    // Only a false result leads to another attempt; an exception from TryStart, such as a failed
    // spawn, ends construction at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (TryStart(root, certificate, key)) return;
    }
    throw std::runtime_error("nginx did not start; its log:\n" + ReadText(prefix_ / "error.log"));
}

NginxServer::~NginxServer() { Stop(); }

bool NginxServer::TryStart(const std::filesystem::path& root, const std::filesystem::path& certificate,
                           const std::filesystem::path& key) {
    // Port and config are replaced on each attempt, so BaseUrl() and Config() describe the last
    // one tried.
    port_ = FreeLoopbackPort();
    config_ = ConfigText(port_, root, certificate, key, prefix_);
    const std::filesystem::path configFile = prefix_ / "nginx.conf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before nginx reads it.
    std::ofstream(configFile, std::ios::binary | std::ios::trunc) << config_;

    // argv below points into these strings, so the vector must stay alive and unchanged until the
    // spawn returns. The -e option sends errors from before the config is read to the same log
    // that the constructor quotes.
    std::vector<std::string> arguments{
        kProgram, "-p", prefix_.string(), "-c", configFile.string(), "-e", (prefix_ / "error.log").string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid_, kProgram, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number and may leave the pid unspecified on failure, so it is
    // reset before Stop() could signal it.
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start ") + kProgram);
    }
    // A bounded wait for the server: until it accepts on its port, or exits (a lost port).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked before the connect: a child that has already exited counts as a failed start
        // even if another program answers on the port. This call also reaps it, so the pid must be
        // forgotten here.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Accepts(port_)) return true;
        ::poll(nullptr, 0, 20);
    }
    Stop();
    return false;
}

void NginxServer::Stop() {
    // Besides making a repeated call harmless, this keeps 0 and -1 away from kill(), where they
    // would mean a process group or every process that may be signalled.
    if (pid_ <= 0) return;
    // QUIT is nginx's graceful stop; nothing is in flight once the test is done with it.
    ::kill(pid_, SIGQUIT);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Zero means the child is still running; its pid or an error ends the loop. After ten seconds
    // SIGKILL is sent, and the blocking wait then reaps the child.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::poll(nullptr, 0, 20);
    }
    pid_ = -1;
}

}  // namespace TestSupport
