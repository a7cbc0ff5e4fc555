/*
 * Owns the game objects and separates destroying them from freeing them: whatever is flagged
 * destroyed stays allocated until FreeDestroyed runs. The object lists it hands out are fresh
 * copies that leave out dead objects, so a caller may destroy objects while walking one.
 * Components belong to their game object; order_ only points at them, in the order they were
 * registered.
 */
#include "Platform/Engine/SceneRegistry.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

SceneRegistry& SceneRegistry::Instance() {
    static SceneRegistry registry;
    return registry;
}

GameObject* SceneRegistry::Adopt(std::unique_ptr<GameObject> object) {
    // The vector may reallocate as it grows, but each object has its own heap allocation, so the
    // returned pointer stays valid.
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

void SceneRegistry::RegisterComponent(Component* component) { order_.push_back(component); }

std::vector<GameObject*> SceneRegistry::Objects() const {
    std::vector<GameObject*> live;
    live.reserve(objects_.size());
    for (const auto& object : objects_) {
        if (object->IsAlive()) live.push_back(object.get());
    }
    return live;
}

std::vector<GameObject*> SceneRegistry::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (object->IsAlive() && object->transform()->parent() == nullptr) roots.push_back(object.get());
    }
    return roots;
}

void SceneRegistry::FreeDestroyed() {
    if (!dirty_) return;
    // Lowered before anything is freed, so a mark set by a destructor during the clears below
    // survives for the next call.
    dirty_ = false;
    // These are raw pointers, so destroyed components must leave the list while their flag can
    // still be read.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [](Component* component) { return component->destroyed_; }),
                 order_.end());
    // Move the dead out first and free them only when the registry is whole again: a destructor
    // (a routine's frame going with its owner, say) may create or destroy objects, and must never
    // see a half-erased registry or invalidate a walk over it.
    std::vector<std::unique_ptr<Component>> deadComponents;
    for (auto& object : objects_) {
        // A destroyed object keeps its components, which are freed along with it.
        if (object->destroyed_) continue;
        auto& components = object->components_;
        for (auto& component : components) {
            if (component->destroyed_) deadComponents.push_back(std::move(component));
        }
        components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
    }
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    for (auto& object : objects_) {
        if (object->destroyed_) deadObjects.push_back(std::move(object));
    }
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    deadComponents.clear();
    deadObjects.clear();
}

void SceneRegistry::ResetForTests() {
    SceneRegistry& registry = Instance();
    for (GameObject* root : registry.RootObjects()) Object::Destroy(root);
    // Forces the pass, which would otherwise return early when nothing is marked.
    registry.dirty_ = true;
    registry.FreeDestroyed();
    registry.objects_.clear();
    registry.order_.clear();
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Scene, "SceneRegistry",
                                       &Engine::SceneRegistry::ResetForTests};

}  // namespace
