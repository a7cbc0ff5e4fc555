#pragma once

// A component attached to a scene object. Every component receives the lifecycle calls below
// from the scene model and the player; see Player.h for the frame order.
//
//   Awake      once, when the component first exists on an object that is active in the hierarchy;
//   OnEnable   after Awake, and whenever it becomes enabled and active again;
//   Start      once, in the frame's start pass before the component's first Update;
//   Update / LateUpdate   every frame while active and enabled;
//   OnDisable  when it is disabled, its object deactivated, or before OnDestroy;
//   OnDestroy  when it or its object is destroyed (only if it was awoken).
//
// Components are created by GameObject::AddComponent and owned by their object. A component type
// that should survive GameObject::Instantiate must be copy-constructible; its copy keeps the
// field values, and references it holds to objects of the original tree are not remapped.

#include <string>
#include <vector>

#include "Platform/Engine/MessageTable.h"
#include "Platform/Engine/Object.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Handlers for messages addressed to this component's object (see MessageQueue.h).
    virtual const MessageTable* GetMessageTable() const { return nullptr; }

protected:
    Component() = default;
    Component(const Component& other);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Called when the component stops running (disabled, deactivated or destroyed); routines end here.
    virtual void OnStopRunning() {}

private:
    friend class GameObject;
    friend class SceneRegistry;
    friend class Player;

    void DestroyNow() override;
    // Brings the component's state in line with its object's activation and `enabled`.
    void Refresh();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    using Cloner = Component* (*)(const Component&);
    Cloner cloner_ = nullptr;
};

}  // namespace Engine
