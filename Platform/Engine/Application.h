#pragma once

// The application facts the engine reports (versions, platform, language, network, device, screen,
// folders) and its two actions, opening a URL and quitting.
//
// Facts come from host settings: the desktop host (or a test) fills an `ApplicationSettings` and
// hands it over as a whole with `Configure`; the accessors then read it in the engine's idiom.
//
//   Engine::ApplicationSettings settings;
//   settings.version = "1.2.3";
//   settings.platform = Engine::RuntimePlatform::Android;
//   settings.persistentDataPath = "/tmp/app-data";
//   Engine::Application::Configure(settings);
//   std::string folder = Engine::Application::persistentDataPath();
//
// Threading: the fact accessors return copies and may be called from any thread (the local log
// file is appended to from worker threads and asks for the persistent-data folder). `Configure`,
// `OpenURL`, `SetUrlOpener`, `Quit` and `ResetForTests` belong to the main thread.
//
// URLs are never passed through a shell: the desktop opener starts "xdg-open" with the URL as its
// one argument. Tests install a recording opener with `SetUrlOpener`.

#include "Platform/Engine/NetworkReachability.h"
#include "Platform/Engine/RuntimePlatform.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// The device's language. `SystemLanguageName` gives the enumerator's name ("ChineseSimplified").
enum class SystemLanguage : int {
    Unknown = 0,
    English,
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Portuguese,
    Russian,
};

std::string_view SystemLanguageName(SystemLanguage language);

struct ApplicationSettings {
    // The app's own version, "1.0.0" style.
    std::string version = "1.0.0";
    // The engine's version text.
    std::string engineVersion = "1.0.0";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    SystemLanguage systemLanguage = SystemLanguage::English;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string deviceModel = "Desktop";
    int screenWidth = 1280;
    int screenHeight = 720;
    // Folders. An empty persistent-data folder means nothing is stored on disk (preferences stay
    // in memory); an empty resources folder means no resource can be loaded.
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string resourcesPath;
};

class Application {
public:
    // Receives a URL exactly as the caller passed it.
    using UrlOpener = std::function<void(const std::string& url)>;

    // Replaces every fact at once.
    static void Configure(ApplicationSettings settings);
    static ApplicationSettings settings();

    static std::string version();
    static std::string engineVersion();
    static RuntimePlatform platform();
    static SystemLanguage systemLanguage();
    static NetworkReachability internetReachability();
    static std::string deviceModel();
    static int screenWidth();
    static int screenHeight();
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string resourcesPath();

    // Hands the URL, unchanged and unchecked, to the installed opener. An exception of the opener
    // is written to the engine log and does not reach the caller.
    static void OpenURL(const std::string& url);
    // Installs an opener; an empty one restores the desktop opener. Returns the previous one.
    static UrlOpener SetUrlOpener(UrlOpener opener);
    // The desktop opener: starts "xdg-open" with argv {"xdg-open", url} through posix_spawnp, no
    // shell, its output sent to /dev/null, and does not wait for it. A URL that begins with "-"
    // is refused (it would read as an option of xdg-open).
    static void OpenWithDesktopHandler(const std::string& url);

    // Records a quit request; the host loop reads it and ends the app.
    static void Quit();
    static bool IsQuitRequested();

    // Default settings, the desktop opener, no quit request.
    static void ResetForTests();
};

}  // namespace Engine
