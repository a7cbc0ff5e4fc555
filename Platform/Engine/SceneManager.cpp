#include "Platform/Engine/SceneManager.h"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/SceneRegistry.h"

namespace Engine {

namespace {

struct Scenes {
    std::map<std::string, SceneManager::Builder> builders;
    std::string active;
    std::optional<std::string> pending;
};

Scenes& State() {
    static Scenes scenes;
    return scenes;
}

}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { State().builders[name] = std::move(builder); }

void SceneManager::LoadScene(const std::string& name) { State().pending = name; }

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto it = State().builders.find(name);
    if (it == State().builders.end()) {
        Debug::LogError(fmt::format("Scene '{}' couldn't be loaded because it has not been registered", name));
        return false;
    }
    // Copied: the builder may register a scene under its own name, replacing itself while it runs.
    Builder builder = it->second;
    // One guard for the whole load: an exception from the builder (or from anything the teardown
    // of the old scene runs) leaves whatever the builder made so far as the scene.
    auto load = [&name, &builder] {
        for (GameObject* root : SceneRegistry::Instance().RootObjects()) {
            if (!root->persistent()) Object::Destroy(root);
        }
        SceneRegistry::Instance().FreeDestroyed();
        State().active = name;
        builder();
    };
    CallGuarded([&name] { return fmt::format("Scene load {}", name); }, load);
    return true;
}

const std::string& SceneManager::activeSceneName() { return State().active; }

bool SceneManager::IsLoadPending() { return State().pending.has_value(); }

std::optional<std::string> SceneManager::PendingSceneName() { return State().pending; }

void SceneManager::PerformPendingLoad() {
    if (!State().pending) return;
    std::string name = *State().pending;
    State().pending.reset();
    LoadSceneNow(name);
}

void SceneManager::ResetForTests() { State() = Scenes{}; }

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "SceneManager",
                                       &Engine::SceneManager::ResetForTests};

}  // namespace
