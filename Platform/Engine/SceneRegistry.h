#pragma once

// Owns every scene object and keeps the creation order of components, which is the order of the
// per-frame passes. Destroyed objects and components are freed by `FreeDestroyed`, which the
// player calls after each dispatch phase, never while a callback is running.

#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"

namespace Engine {


class SceneRegistry {
public:
    static SceneRegistry& Instance();

    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RegisterComponent(Component* component);
    void MarkDirty() { dirty_ = true; }

    // Live objects in creation order.
    std::vector<GameObject*> Objects() const;
    std::vector<GameObject*> RootObjects() const;
    // The first live object, in creation order, that satisfies the predicate; no copy is made.
    template <class Predicate>
    GameObject* FindFirst(Predicate predicate) const;
    // Components in creation order, destroyed ones included until they are freed.
    const std::vector<Component*>& ComponentsInOrder() const { return order_; }

    void FreeDestroyed();
    // Destroys and frees everything (tests and shutdown).
    static void ResetForTests();

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> order_;
    bool dirty_ = false;
};

template <class Predicate>
GameObject* SceneRegistry::FindFirst(Predicate predicate) const {
    for (const auto& object : objects_) {
        if (object->IsAlive() && predicate(*object)) return object.get();
    }
    return nullptr;
}

}  // namespace Engine
