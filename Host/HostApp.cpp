#include "Host/HostApp.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/NativeUnpackLibrary.h"
#include "EngineLauncher/ready.h"
#include "Host/CommandLine.h"
#include "Host/DataFolderLock.h"
#include "Host/DemoSession.h"
#include "Host/DeviceJavaSide.h"
#include "Host/Display.h"
#include "Host/FirstScene.h"
#include "Host/HeadlessOutput.h"
#include "Host/HostSettings.h"
#include "Host/HostSettingsReader.h"
#include "Host/HostSetup.h"
#include "Host/LauncherView.h"
#include "Host/RunEnding.h"
#include "Host/DataFolderProbe.h"
#include "Host/TipKinds.h"
#include "Host/SettingsError.h"
#include "Host/TipAnswerer.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/MethodInfo.h"
#include "Platform/HotUpdate/Type.h"
#include "Platform/Net/NetworkPump.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "Velkin/Runtime/StartupHooks.h"

namespace Host {

namespace {

// The live launcher component of the scene, if there is one.
ready* FindLauncher() {
    for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
        if (!object->IsAlive()) continue;
        if (auto* launcher = object->GetComponent<ready>()) return launcher;
    }
    return nullptr;
}

// The sample game's record of its last entry call, asked of the module loaded last.
std::string GameLastCall() {
    const auto& loaded = HotUpdate::Assembly::GetLoadedAssemblies();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        const HotUpdate::Type* type = (*it)->GetType("GameManager");
        if (type == nullptr) continue;
        const HotUpdate::MethodInfo* lastCall = type->GetMethod("LastCall");
        if (lastCall == nullptr) continue;
        try {
            return lastCall->Invoke({}).AsString();
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

// The edition of the game module that took the hand-over: the loaded module that recorded an
// entry call, asked as GameLastCall asks it. Empty when that module offers no edition.
std::string GameEdition() {
    const auto& loaded = HotUpdate::Assembly::GetLoadedAssemblies();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        const HotUpdate::Type* type = (*it)->GetType("GameManager");
        if (type == nullptr || type->GetMethod("LastCall") == nullptr) continue;
        const HotUpdate::MethodInfo* edition = type->GetMethod("Edition");
        if (edition == nullptr) return {};
        try {
            return edition->Invoke({}).AsString();
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

// The signal that asked the host to stop (Ctrl-C, a service manager's stop), or 0.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// Ctrl-C and SIGTERM end the frame loop as a quit does, so the preferences are saved and the
// funnel events written; the handlers are the defaults again once the loop is over.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = &OnStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previousInt_);
        ::sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// The native unpack library ships next to the program. The launcher loads it by its name when
// it first unpacks; loading it here by its path first means that name then finds this copy,
// whatever the loader's search path (a sanitizer's runtime, which takes over the loader's entry,
// would otherwise search on its own behalf). A missing copy is left to the launcher to report.
void PreloadUnpackLibrary(const std::filesystem::path& program) {
    std::filesystem::path library = program.parent_path() / NativeUnpackLibrary::kDefaultLibrary;
    std::error_code error;
    if (!std::filesystem::exists(library, error)) return;
    // Kept for the life of the process, as the launcher keeps the library it finds.
    ::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

bool HasDisplayServer() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Screenshots asked for on an event, taken once each when the event first happens.
class EventShots {
public:
    explicit EventShots(const std::vector<CommandLine::ScreenshotOn>& wanted) {
        for (const auto& shot : wanted) pending_.push_back(shot);
    }
    void Happened(const std::string& event, Display* display) {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->event != event) {
                ++it;
                continue;
            }
            Save(display, it->file, event);
            it = pending_.erase(it);
        }
    }
    static void Save(Display* display, const std::string& file, const std::string& when) {
        std::string escaped = Engine::LogText::Escape(file);
        if (display == nullptr) {
            Engine::Debug::LogWarning("launcher-host: no window, so no screenshot " + escaped + " (" + when +
                                      ")");
        } else if (!display->SaveScreenshot(file)) {
            Engine::Debug::LogWarning("launcher-host: the screenshot " + escaped + " could not be written");
        }
    }

private:
    std::vector<CommandLine::ScreenshotOn> pending_;
};

std::filesystem::path DefaultSettings(const std::filesystem::path& program, bool demo) {
    std::error_code error;
    std::filesystem::path binary = std::filesystem::weakly_canonical(program, error);
    if (error) binary = program;
    std::filesystem::path folder = binary.parent_path();
    return demo ? folder / "demo" / "settings.json" : folder / "settings.json";
}

}  // namespace

int HostApp::Main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::filesystem::path program = argc > 0 ? argv[0] : "launcher-host";
    // The program's own path, when the shell found it on PATH.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return Run(error ? program : self, args, std::cout, std::cerr);
}

int HostApp::Run(const std::filesystem::path& program, std::span<const std::string> args, std::ostream& out,
                 std::ostream& err) {
    // A file-size limit makes a write fail with EFBIG, which the writer reports, instead of
    // killing the host in the middle of a file.
    ::signal(SIGXFSZ, SIG_IGN);
    std::string problem;
    std::optional<CommandLine> options = CommandLine::Parse(args, &problem);
    if (!options) {
        err << "launcher-host: " << problem << '\n' << CommandLine::kUsage;
        return RunEnding::kUsage;
    }
    if (options->help) {
        out << CommandLine::Help() << std::flush;
        return 0;
    }
    std::filesystem::path settingsFile = options->settingsFile ? std::filesystem::path(*options->settingsFile)
                                                               : DefaultSettings(program, options->demo);
    HostSettings settings;
    try {
        std::optional<std::string> warning;
        settings = HostSettingsReader::Read(settingsFile, &warning);
        if (warning) err << *warning << '\n';
    } catch (const SettingsError& e) {
        err << e.what() << '\n';
        return SettingsError::kExitStatus;
    }
    // One launcher per persistent-data folder: the lock comes before anything reads or writes
    // there, and is held until the host returns.
    DataFolderLock::Attempt folderLock = DataFolderLock::Take(settings.app.persistentDataPath);
    if (!folderLock.lock) {
        const std::string folder = Engine::LogText::Escape(settings.app.persistentDataPath);
        if (folderLock.held) {
            err << "launcher-host: the persistent-data folder " << folder
                << " is in use by another launcher-host (pid "
                << (folderLock.holderPid > 0 ? std::to_string(folderLock.holderPid) : "unknown") << ")\n";
            return DataFolderLock::kHeldExitStatus;
        }
        err << "launcher-host: the persistent-data folder " << folder << " is unusable: cannot lock it: "
            << folderLock.problem << '\n';
        return RunEnding::kDataFolderUnusable;
    }
    // A folder the launcher cannot write to would fail later in many places at once (the
    // preferences, the analytics file, the download), each with a misleading line: it is found
    // here, with the system's reason.
    if (std::optional<std::string> unusable = DataFolderProbe::Problem(settings.app.persistentDataPath)) {
        err << "launcher-host: the persistent-data folder "
            << Engine::LogText::Escape(settings.app.persistentDataPath) << " is unusable: " << *unusable << '\n';
        return RunEnding::kDataFolderUnusable;
    }
    std::unique_ptr<DemoSession> demo;
    if (options->demo) {
        demo = DemoSession::Start(*options, settings, &problem);
        if (!demo) {
            err << "launcher-host: --demo: " << problem << '\n';
            return 1;
        }
    }
    try {
        HostSetup::Apply(settings, settingsFile.string().c_str());
    } catch (const SettingsError& e) {
        err << e.what() << '\n';
        return SettingsError::kExitStatus;
    }

    std::unique_ptr<Display> display;
    if (!options->headless && HasDisplayServer()) {
        display = Display::CreateWindowed(settings, &problem);
        if (!display) err << "launcher-host: no window (" << problem << "), running headless\n";
    }
    const bool headless = display == nullptr;
    HeadlessOutput output(out, headless && ::isatty(STDOUT_FILENO) == 1, headless);
    Engine::Debug::SetSink(
        [&output](Engine::LogType type, std::string_view message) { output.LogLine(type, message); });

    PreloadUnpackLibrary(program);
    int status = RunEnding::kHandedOver;
    {
        DeviceJavaSide java(settings);
        RunEnding ending;
        // The store road's other end on the desktop: a page opened for the newer app.
        Engine::Application::UrlOpener opener;
        opener = Engine::Application::SetUrlOpener([&ending, &opener](const std::string& url) {
            ending.StoreOpened();
            if (opener) {
                opener(url);
            } else {
                Engine::Application::OpenWithDesktopHandler(url);
            }
        });
        FirstScene::Register(settings.imagesFolder);
        ThirdParty::PlayerPrefs::RegisterStartup();
        Velkin::StartupHooks::Register();
        Engine::Player& player = Engine::Player::Instance();
        player.Boot(std::string(FirstScene::kName));

        TipAnswerer answerer;
        EventShots shots(options->screenshotOn);
        std::optional<std::chrono::steady_clock::time_point> handedOverAt;
        std::string handOverCall;
        bool downloadHalf = false;
        bool tipShown = false;
        StopSignals signals;
        auto last = std::chrono::steady_clock::now();
        auto next = last;
        const auto started = last;
        bool ended = false;
        while (true) {
            if (Engine::Application::IsQuitRequested()) {
                status = handedOverAt ? RunEnding::kHandedOver : ending.QuitStatus();
                break;
            }
            if (stopSignal != 0) {
                status = RunEnding::kSignalBase + stopSignal;
                break;
            }
            if (ended) break;
            if (display && !display->PumpEvents()) {
                Engine::Application::Quit();
                status = handedOverAt ? RunEnding::kHandedOver : RunEnding::kPlayerQuit;
                break;
            }
            auto now = std::chrono::steady_clock::now();
            double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            // A long stall (a blocking unpack, a debugger) counts as a few frames, not as a jump.
            player.Step(std::min(std::max(delta, 0.0), 0.25));
            if (display) display->DrawFrame();
            Analytics::AnalyticsClient::Instance().Flush();

            if (ready* launcher = FindLauncher()) {
                LauncherView view = LauncherView::Of(*launcher);
                output.Show(view);
                if (view.tipShown && !tipShown) shots.Happened("tip", display.get());
                tipShown = view.tipShown;
                if (!downloadHalf && view.downloadPercent && *view.downloadPercent >= 50) {
                    downloadHalf = true;
                    shots.Happened("download-50", display.get());
                }
                const TipKinds::Kind kind = view.tipShown ? TipKinds::Of(*launcher).KindOf(view) : TipKinds::None;
                ending.Observe(kind);
                if (java.storeJumps() > 0) ending.StoreOpened();
                if (options->autoAnswer && !handedOverAt) {
                    const double seconds = std::chrono::duration<double>(now - started).count();
                    const TipAnswerer::Answer answer = answerer.Watch(view, kind, seconds);
                    if (answer.outcome == TipAnswerer::Outcome::GaveUp) {
                        const std::string cause = output.LastCause();
                        const std::string line = "launcher-host: --auto gives up at " +
                                                 Engine::LogText::Escape(answer.reason) + "; the last cause: " +
                                                 (cause.empty() ? std::string("none logged") : cause);
                        output.Ending(line);
                        err << line << '\n';
                        status = RunEnding::kGaveUp;
                        ended = true;
                    }
                }
                // Sent to the store, a script's run is over: the tip stays up for a player who
                // comes back, and answering it again would only open the store again.
                if (options->autoAnswer && ending.storeOpened() && !ended && !handedOverAt) {
                    status = RunEnding::kSentToStore;
                    ended = true;
                }
            }
            std::string call = GameLastCall();
            if (!call.empty() && call != handOverCall) {
                handOverCall = call;
                if (std::optional<std::string> line = HeadlessOutput::HandOverLine(call)) {
                    output.HandOver(*line);
                    output.HandOver(HeadlessOutput::EditionLine(GameEdition()));
                }
                if (!handedOverAt) {
                    handedOverAt = now;
                    shots.Happened("hand-over", display.get());
                }
            }
            if (handedOverAt &&
                std::chrono::duration<double>(now - *handedOverAt).count() >= kAfterHandOverSeconds) {
                break;
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(kFrameSeconds));
            now = std::chrono::steady_clock::now();
            // Behind by more than a frame: start counting again from now rather than rushing.
            if (next < now) next = now;
            // The wait reads the network ahead, so a download moves at the connection's speed
            // while its callbacks still run in the next frame's pump.
            Net::NetworkPump::Instance().ReadAhead(next);
        }
        if (options->screenshot) EventShots::Save(display.get(), *options->screenshot, "at exit");
        player.Shutdown();
        Analytics::AnalyticsClient::Instance().Flush();
        // The engine's objects go in order while every service they use still stands: left to
        // the static destructors, the scene would outlive the routine scheduler it calls.
        Engine::ProcessStateRegistry::ResetAll();
    }
    output.Finish();
    Engine::Debug::SetSink({});
    display.reset();
    return status;
}

}  // namespace Host
