#pragma once

// Owns every scene object and keeps the creation order of components, which is the order of the
// per-frame passes. Destroyed objects and components are freed by `FreeDestroyed`, which the
// player calls after each dispatch phase, never while a callback is running.

#include <memory>
#include <vector>

namespace Engine {

class Component;
class GameObject;

class SceneRegistry {
public:
    static SceneRegistry& Instance();

    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RegisterComponent(Component* component);
    void MarkDirty() { dirty_ = true; }

    // Live objects in creation order.
    std::vector<GameObject*> Objects() const;
    std::vector<GameObject*> RootObjects() const;
    // Components in creation order, destroyed ones included until they are freed.
    const std::vector<Component*>& ComponentsInOrder() const { return order_; }

    void FreeDestroyed();
    // Destroys and frees everything (tests and shutdown).
    void Reset();

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> order_;
    bool dirty_ = false;
};

}  // namespace Engine
