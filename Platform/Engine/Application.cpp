/*
 * Keeps one process-wide record of host settings, the URL opener and the quit flag, with a single
 * mutex around all of it. The host replaces the settings as a whole, and the accessors copy single
 * fields out under the lock. Opening a URL takes a copy of the opener, releases the lock and only
 * then runs it, falling back to the desktop handler when none is installed. Quitting merely sets a
 * flag that the host has to poll.
 */
#include "Platform/Engine/Application.h"

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ResetRegistration.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace Engine {

namespace {

struct ApplicationState {
    std::mutex mutex;
    ApplicationSettings settings;
    Application::UrlOpener opener;
    bool quitRequested = false;
};

// The function-local static is built on first use, so the state is ready even when another static
// initialiser asks for it, and C++ makes that first construction thread-safe.
ApplicationState& State() {
    static ApplicationState state;
    return state;
}

// Takes a pointer to the settings member and returns it by value. The copy is finished before the
// lock is released, so a Configure on another thread cannot change a string halfway through. Two
// separate reads may still fall on either side of a Configure; settings() gives one consistent
// set.
template <typename Field>
Field Read(Field ApplicationSettings::*field) {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    return state.settings.*field;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Unknown: return "Unknown";
        case SystemLanguage::English: return "English";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::French: return "French";
        case SystemLanguage::German: return "German";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Portuguese: return "Portuguese";
        case SystemLanguage::Russian: return "Russian";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "Unknown";
}

void Application::Configure(ApplicationSettings settings) {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    state.settings = std::move(settings);
}

ApplicationSettings Application::settings() {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    return state.settings;
}

std::string Application::version() { return Read(&ApplicationSettings::version); }
std::string Application::engineVersion() { return Read(&ApplicationSettings::engineVersion); }
RuntimePlatform Application::platform() { return Read(&ApplicationSettings::platform); }
SystemLanguage Application::systemLanguage() { return Read(&ApplicationSettings::systemLanguage); }
NetworkReachability Application::internetReachability() {
    return Read(&ApplicationSettings::internetReachability);
}
std::string Application::deviceModel() { return Read(&ApplicationSettings::deviceModel); }
int Application::screenWidth() { return Read(&ApplicationSettings::screenWidth); }
int Application::screenHeight() { return Read(&ApplicationSettings::screenHeight); }
std::string Application::persistentDataPath() { return Read(&ApplicationSettings::persistentDataPath); }
std::string Application::streamingAssetsPath() { return Read(&ApplicationSettings::streamingAssetsPath); }
std::string Application::resourcesPath() { return Read(&ApplicationSettings::resourcesPath); }

void Application::OpenURL(const std::string& url) {
    UrlOpener opener;
    {
        ApplicationState& state = State();
        std::lock_guard lock(state.mutex);
        // Copied so that the opener runs without the lock. The mutex is not recursive, so an
        // opener that called back into Application would otherwise deadlock.
        opener = state.opener;
    }
    try {
        if (opener) {
            opener(url);
        } else {
            OpenWithDesktopHandler(url);
        }
    } catch (const std::exception& exception) {
        // The URL itself is left out of the log: it may carry tokens.
        Debug::LogException(fmt::format("OpenURL failed: {}", exception.what()));
    } catch (...) {
        Debug::LogException("OpenURL failed with an unknown error");
    }
}

Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    // Moved out before the new opener takes its place, so a caller can keep the result and install
    // it again later.
    UrlOpener previous = std::move(state.opener);
    state.opener = std::move(opener);
    return previous;
}

void Application::OpenWithDesktopHandler(const std::string& url) {
    if (!url.empty() && url.front() == '-') {
        Debug::LogWarning("OpenURL: refused a URL that begins with '-'");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The host draws in the terminal; the handler's chatter must not land in the middle of it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // argv needs writable char pointers, so the program name and URL go into local strings. Both
    // must stay alive until posix_spawnp returns, and the list must end with a null pointer.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, which is why strerror gets result and not
    // errno. After a failure there is no child to wait for, so the reaping thread is not started.
    if (result != 0) {
        Debug::LogWarning(fmt::format("OpenURL: could not start xdg-open: {}", std::strerror(result)));
        return;
    }
    // Reap the handler without holding up the frame, so no zombie is left behind.
    std::thread([pid] {
        // The pid is captured by value because the thread outlives this call. Only an interrupted
        // wait is repeated; any other error ends the loop.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void Application::Quit() {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    state.quitRequested = true;
}

bool Application::IsQuitRequested() {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    return state.quitRequested;
}

void Application::ResetForTests() {
    ApplicationState& state = State();
    std::lock_guard lock(state.mutex);
    // Fields are reset one by one because the mutex makes the whole state unassignable. A field
    // added to ApplicationState needs its own line here.
    state.settings = ApplicationSettings{};
    state.opener = nullptr;
    state.quitRequested = false;
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Application",
                                       &Engine::Application::ResetForTests};

}  // namespace
