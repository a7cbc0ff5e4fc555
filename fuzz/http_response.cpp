// HTTP answers from a scripted server through the three roads real answers take: the engine's
// one-shot GET (`Net::WebRequest`), the streaming client in fragments as the update download uses
// it (fragment size, progress, a handler that appends to a file), and the launcher's `HttpGet`
// (the streaming client, then the one-shot GET as its fallback, the server date read on success).
//
// The input is up to four answers separated by "\n~~\n". Each answer starts with four control
// bytes, the rest is sent as it stands (status line, headers, body):
//   byte 0   how the answer ends: 0 close after all of it, 1 close after the cut, 2 reset (RST)
//            after the cut, 3 hold the connection after the cut, then close
//   byte 1-2 the cut: the bytes sent before the answer ends (big-endian; past the end sends all)
//   byte 3   how long a held connection is held: up to 7 ms, over several frames. No answer
//            waits for a client's time-out: the shortest the settings allow is a second, which
//            would bring the runs down to a few a second (the tests cover the time-outs).
// The one-shot GET takes the first answer, the streamed GET the second, the launcher's GET the
// third (its fallback the fourth); a missing answer repeats the last one, and a connection past
// the answers of its request (a redirect) gets that request's last one.
//
// Whatever the answers, each request ends in exactly one outcome, nothing raises into the player,
// a body is never longer than what the server sent, and a streamed body's fragments are whole
// fragments that add up to the bytes received, all of them in the file they were appended to.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/NetworkPump.h"
#include "Platform/Net/WebRequest.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::string_view kSeparator = "\n~~\n";
// A request that has not ended after this long (real time) broke the one-outcome rule: every
// time-out in play is shorter.
constexpr auto kRequestLimit = std::chrono::seconds(8);

enum class Ending : uint8_t { Close = 0, CutClose = 1, CutReset = 2, Hold = 3 };

struct Answer {
    Ending ending = Ending::Close;
    size_t cut = 0;
    std::chrono::milliseconds hold{0};
    std::string bytes;
};

Answer ReadAnswer(std::string_view part) {
    Answer answer;
    const auto byte = [&part](size_t at) -> uint8_t {
        return at < part.size() ? static_cast<uint8_t>(part[at]) : 0;
    };
    answer.ending = static_cast<Ending>(byte(0) & 3);
    answer.cut = static_cast<size_t>(byte(1)) << 8 | byte(2);
    answer.hold = std::chrono::milliseconds(byte(3) / 32);
    if (part.size() > 4) answer.bytes = std::string(part.substr(4));
    return answer;
}

std::vector<Answer> ReadAnswers(std::string_view input) {
    std::vector<Answer> answers;
    while (answers.size() < 4) {
        const size_t at = input.find(kSeparator);
        answers.push_back(ReadAnswer(input.substr(0, at)));
        if (at == std::string_view::npos) break;
        input.remove_prefix(at + kSeparator.size());
    }
    return answers;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Redirects stay on this server: a "Location" line (any case, blanks before the colon) points
// back to a path here, so no input sends the clients to another host or resolves a name.
std::string KeepRedirectsHere(const std::string& bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string_view line(bytes.data() + start, end - start);
        std::string_view name = line;
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        if (StartsWithIgnoreCase(name, "location")) {
            kept += "Location: /again";
            if (line.back() == '\n')
                kept += line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
        } else {
            kept.append(line);
        }
        start = end;
    }
    return kept;
}

// A plain TCP server on 127.0.0.1 in a thread of its own, started once, on one port. Every
// connection of a request is answered and closed before the request's end is noted, and whatever
// connection is still waiting then is dropped, so the clients never carry a connection or an
// answer over from one request to the next.
class ScriptedServer {
public:
    static ScriptedServer& Instance() {
        // Lives for the whole process: the thread never ends.
        static ScriptedServer* server = new ScriptedServer();
        return *server;
    }

    uint16_t Port() const { return port_; }

    // The answers of the next request: its first connection gets the first, and so on.
    void Begin(std::vector<Answer> answers) {
        std::lock_guard lock(mutex_);
        answers_ = std::move(answers);
        connections_ = 0;
        bytesSent_ = 0;
        open_ = true;
        changed_.notify_all();
    }

    // Waits for the connection in hand, then drops those still waiting. Returns the bytes sent
    // for the request.
    size_t End() {
        std::unique_lock lock(mutex_);
        open_ = false;
        const char wake = 1;
        if (::write(wake_[1], &wake, 1) < 0) Fuzz::Fail("the scripted server cannot be woken");
        changed_.wait(lock, [this] { return !inUse_; });
        while (true) {
            const int waiting = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (waiting < 0) break;
            Reset(waiting);
        }
        return bytesSent_;
    }

private:
    ScriptedServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener_ < 0) Fuzz::Fail("the scripted server has no socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            Fuzz::Fail("the scripted server cannot listen");
        }
        port_ = ntohs(address.sin_port);
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) Fuzz::Fail("the scripted server has no wake pipe");
        thread_ = std::thread([this] { Run(); });
        thread_.detach();
    }

    static void Reset(int connection) {
        const linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
    }

    void Run() {
        while (true) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return open_; });
                inUse_ = true;
            }
            pollfd ready[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            ::poll(ready, 2, 1000);
            if ((ready[1].revents & POLLIN) != 0) {
                char drained[64];
                while (::read(wake_[0], drained, sizeof drained) > 0) {
                }
            }
            Answer answer;
            int connection = -1;
            {
                std::lock_guard lock(mutex_);
                if (open_ && (ready[0].revents & POLLIN) != 0) {
                    connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (connection >= 0) {
                        answer = answers_[std::min(connections_, answers_.size() - 1)];
                        ++connections_;
                    }
                }
            }
            const size_t sent = connection >= 0 ? Serve(connection, answer) : 0;
            std::lock_guard lock(mutex_);
            bytesSent_ += sent;
            inUse_ = false;
            changed_.notify_all();
        }
    }

    // Reads the request head, then answers as scripted. Returns the bytes that went out.
    static size_t Serve(int connection, const Answer& answer) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd wait{connection, POLLIN, 0};
            if (::poll(&wait, 1, 2000) <= 0) break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const std::string bytes = KeepRedirectsHere(answer.bytes);
        const size_t length =
            answer.ending == Ending::Close ? bytes.size() : std::min(answer.cut, bytes.size());
        size_t sent = 0;
        while (sent < length) {
            const ssize_t wrote = ::send(connection, bytes.data() + sent, length - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<size_t>(wrote);
        }
        if (answer.ending == Ending::Hold) {
            // Held with nothing more to say; the client may give up first.
            pollfd wait{connection, POLLIN, 0};
            const auto until = std::chrono::steady_clock::now() + answer.hold;
            while (std::chrono::steady_clock::now() < until) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                if (::poll(&wait, 1, static_cast<int>(left.count()) + 1) <= 0) break;
                if (::recv(connection, buffer, sizeof buffer, 0) <= 0) break;
            }
        }
        if (answer.ending == Ending::CutReset) {
            Reset(connection);
        } else {
            ::shutdown(connection, SHUT_WR);
            ::close(connection);
        }
        return sent;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
    size_t connections_ = 0;
    size_t bytesSent_ = 0;
    int listener_ = -1;
    uint16_t port_ = 0;
    bool open_ = false;
    bool inUse_ = false;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

class FuzzHost : public Engine::MonoBehaviour {};

// The objects kept across inputs: the launcher component (inactive: it never runs its start-up)
// whose HttpGet is fuzzed, and an active host for its routines.
struct Scene {
    ready* launcher = nullptr;
    FuzzHost* host = nullptr;
};

Scene& SceneOnce() {
    static Scene scene = [] {
        // Straight to the scripted server, whatever proxy the machine names.
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
        Net::NetSettings settings;
        // The shortest time-outs there are, a safety net only: every answer ends on the server's
        // side well before them.
        settings.connectTimeoutSeconds = 1;
        settings.lowSpeedTimeSeconds = 1;
        settings.maxRedirects = 3;
        Net::NetSettings::Set(settings);
        Scene made;
        auto* launcherObject = Engine::GameObject::Create("Launcher");
        launcherObject->SetActive(false);
        made.launcher = launcherObject->AddComponent<ready>();
        made.host = Engine::GameObject::Create("FuzzHost")->AddComponent<FuzzHost>();
        return made;
    }();
    return scene;
}

std::string UrlOn(uint16_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// Steps the player until `done` holds; a request that never ends is a finding.
template <class Done>
void StepUntil(Fuzz::FuzzEnvironment& env, Done done, std::string_view what) {
    const auto limit = std::chrono::steady_clock::now() + kRequestLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) Fuzz::Fail(std::string(what) + " never ended");
        env.Step();
        Net::NetworkPump::WaitForActivity(20);
    }
    // A frame more, so a second outcome would show.
    env.Step();
}

void OneShotGet(Fuzz::FuzzEnvironment& env, const Answer& answer) {
    ScriptedServer::Instance().Begin({answer});
    const uint16_t port = ScriptedServer::Instance().Port();
    std::shared_ptr<Net::WebRequest> request = Net::WebRequest::Get(UrlOn(port, "/one-shot"));
    request->timeout = 1;
    request->SendWebRequest();
    StepUntil(
        env, [&] { return request->isDone(); }, "the one-shot GET");
    const size_t sent = ScriptedServer::Instance().End();
    Net::DownloadHandler* handler = request->downloadHandler();
    Fuzz::Check(handler != nullptr, "a finished one-shot GET has no download handler");
    Fuzz::Check(handler->data().size() <= sent,
                "the one-shot GET's body is longer than what the server sent");
    if (request->error().empty()) {
        Fuzz::Check(request->responseCode() > 0 && request->responseCode() < 400,
                    "a one-shot GET without error has no answer below 400");
    }
    request->Dispose();
    Fuzz::Check(request->downloadHandler() == nullptr, "a disposed one-shot GET keeps its body");
}

void StreamedGet(Fuzz::FuzzEnvironment& env, const Answer& answer, size_t fragmentSize) {
    ScriptedServer::Instance().Begin({answer});
    const uint16_t port = ScriptedServer::Instance().Port();
    const std::filesystem::path file = env.PersistentDataPath() / "Update" / "streamed.zip";
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    int finished = 0;
    bool succeeded = false;
    size_t fragments = 0;
    size_t streamed = 0;
    bool shortBeforeLast = false;
    size_t lastFragment = 0;
    int64_t lastDone = 0;
    size_t kept = 0;
    auto request = Net::HTTPRequest::Create(
        UrlOn(port, "/Update/streamed.zip"), [&](Net::HTTPRequest&, Net::HTTPResponse* response) {
            ++finished;
            succeeded = response != nullptr && response->IsSuccess();
            if (response != nullptr) kept = response->Data().size();
            if (succeeded) Fuzz::Check(kept == 0, "a streamed success kept its body in the response");
        });
    request->OnDownloadProgress = [&](Net::HTTPRequest&, int64_t done, int64_t) {
        Fuzz::Check(done > lastDone, "the progress went back or stood still");
        lastDone = done;
    };
    request->OnStreamingData = [&](Net::HTTPRequest&, Net::HTTPResponse& response,
                                   std::span<const uint8_t> fragment) {
        Fuzz::Check(response.IsSuccess(), "a response that is no success streamed its body");
        Fuzz::Check(!fragment.empty() && fragment.size() <= fragmentSize, "a fragment is empty or too long");
        if (lastFragment != 0 && lastFragment < fragmentSize) shortBeforeLast = true;
        lastFragment = fragment.size();
        ++fragments;
        streamed += fragment.size();
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(fragment.data()),
                  static_cast<std::streamsize>(fragment.size()));
    };
    request->StreamFragmentSize = fragmentSize;
    request->DisableCache = true;
    request->SetOwner(SceneOnce().host);
    request->Send();
    StepUntil(
        env, [&] { return finished != 0; }, "the streamed GET");
    const size_t sent = ScriptedServer::Instance().End();
    Fuzz::Check(finished == 1, "the streamed GET finished more than once");
    Fuzz::Check(!shortBeforeLast, "a short fragment came before the last one");
    Fuzz::Check(streamed <= sent, "the streamed body is longer than what the server sent");
    Fuzz::Check(kept <= sent, "the body kept in the response is longer than what the server sent");
    std::error_code ec;
    const auto written = std::filesystem::exists(file) ? std::filesystem::file_size(file, ec) : 0;
    Fuzz::Check(!ec && written == streamed, "the appended file is not the fragments");
    // Every byte of a success reaches the handler, the last short fragment too.
    if (succeeded) {
        Fuzz::Check(static_cast<int64_t>(streamed) == lastDone,
                    "the fragments of a streamed success do not add up to the bytes received");
    }
}

void LauncherGet(Fuzz::FuzzEnvironment& env, const Answer& first, const Answer& fallback) {
    Scene& scene = SceneOnce();
    ScriptedServer::Instance().Begin({first, fallback});
    const uint16_t port = ScriptedServer::Instance().Port();
    int successes = 0;
    int failures = 0;
    std::optional<std::vector<uint8_t>> body;
    scene.launcher->HttpGet(
        scene.host, UrlOn(port, "/clientCfg/3"),
        [&](std::optional<std::vector<uint8_t>> received, Engine::DateTime) {
            ++successes;
            body = std::move(received);
        },
        [&] { ++failures; });
    StepUntil(
        env, [&] { return successes + failures != 0 && !Net::NetworkPump::Instance().HasTransfers(); },
        "the launcher's GET");
    const size_t sent = ScriptedServer::Instance().End();
    Fuzz::Check(successes + failures == 1, "the launcher's GET gave more than one outcome");
    if (body) {
        Fuzz::Check(!body->empty(), "the launcher's GET succeeded with a zero-byte body");
        Fuzz::Check(body->size() <= sent, "the launcher's GET body is longer than what the server sent");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    SceneOnce();
    const std::vector<Answer> answers = ReadAnswers(Fuzz::AsText(data, size));
    const auto answer = [&answers](size_t index) -> const Answer& {
        return answers[std::min(index, answers.size() - 1)];
    };
    // Small fragments, so that an answer of a few hundred bytes already comes in several.
    const size_t fragmentSize = 1 + answer(1).bytes.size() % 61;
    OneShotGet(env, answer(0));
    StreamedGet(env, answer(1), fragmentSize);
    LauncherGet(env, answer(2), answer(3));
    Fuzz::Check(!Net::NetworkPump::Instance().HasTransfers(), "a finished request left its transfer behind");
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(Fuzz::AsText(data, size));
    // Freed within the input, so that the fuzzer's leak check sees every input balanced.
    env.ClearLog();
    return 0;
}
