#pragma once

// Scenes are built by C++ functions registered under a name. Loading a scene destroys every
// root object not marked with DontDestroyOnLoad (and its children), then runs the builder.
// `LoadScene` takes effect at the end of the current frame, like the engine's own load;
// `LoadSceneNow` loads at once (start-up and tests).

#include <functional>
#include <optional>
#include <string>

namespace Engine {

class SceneManager {
public:
    using Builder = std::function<void()>;

    static void RegisterScene(const std::string& name, Builder builder);
    static void LoadScene(const std::string& name);
    // Returns false (and logs an error) for a scene nobody registered.
    static bool LoadSceneNow(const std::string& name);
    static const std::string& activeSceneName();
    static bool IsLoadPending();
    // The scene LoadScene asked for, until the load runs.
    static std::optional<std::string> PendingSceneName();
    // Called by the player at the end of a frame.
    static void PerformPendingLoad();
    static void ResetForTests();
};

}  // namespace Engine
