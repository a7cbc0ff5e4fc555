#pragma once

// A named scene object: a transform, a list of components, an activation flag.
//
// Ownership: the scene registry owns every object; `Create` and `Instantiate` return a pointer
// that stays valid until the object is destroyed and the current dispatch has returned. Keep a
// WeakRef for anything that outlives the current call.
//
// Activation: an object is active in the hierarchy when it and all its parents are active.
// Turning that on wakes its components (Awake, then OnEnable, per component in order); turning it
// off disables them (OnDisable) and ends their routines.
//
//   auto* go = Engine::GameObject::Create("ThirdPartyWrapper");
//   auto* wrapper = go->AddComponent<ThirdPartyWrapper>();
//   Engine::GameObject::DontDestroyOnLoad(go);

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/Transform.h"

namespace Engine {

class GameObject final : public Object {
public:
    // Created active, as a root or under `parent`.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Deep copy of an object and its children; the copy's name gets "(Clone)". The copy is placed
    // under `parent` (or at the root) and wakes once it is complete.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    // The first active object with this name, in creation order; "a/b" is a path from a root.
    static GameObject* Find(std::string_view name);
    // Marks the object's root as surviving scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    bool persistent() const { return persistent_; }
    int layer = 0;
    std::string tag = "Untagged";

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its children, pre-order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object and its parents, nearest first.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Live components, in the order they were added (the transform first).
    std::vector<Component*> components() const;

    // Attaches a copy of a copy-constructible component; false when its type cannot be copied.
    static bool CloneComponentInto(const Component& component, GameObject* target);

private:
    friend class SceneRegistry;
    friend class Component;
    friend class Transform;
    explicit GameObject(std::string name);

    void DestroyNow() override;
    Component* Attach(std::unique_ptr<Component> component);
    // Re-evaluates every component below this object after an activation change.
    void RefreshHierarchy();
    void CollectInChildren(std::vector<Component*>& out, bool includeInactive) const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    MainThread::Check("GameObject::AddComponent");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    if constexpr (std::is_copy_constructible_v<T>) {
        component->cloner_ = [](const Component& original) -> Component* {
            return new T(static_cast<const T&>(original));
        };
    }
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components_) {
        if (component->destroyed_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (component->destroyed_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    CollectInChildren(all, includeInactive);
    for (Component* component : all) {
        if (auto* typed = dynamic_cast<T*>(component)) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> all;
    CollectInChildren(all, includeInactive);
    std::vector<T*> found;
    for (Component* component : all) {
        if (auto* typed = dynamic_cast<T*>(component)) found.push_back(typed);
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        GameObject* object = t->gameObject();
        if (!includeInactive && !object->activeInHierarchy()) continue;
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace Engine
