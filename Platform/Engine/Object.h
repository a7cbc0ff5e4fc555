#pragma once

// Base of every engine object (scene objects and their components).
//
// Lifetime: the scene model owns every object. `Object::Destroy` makes an object count as gone
// at once (`IsAlive()` turns false, lookups skip it, weak references read as absent) but frees
// its memory only after the current dispatch of the player returns, so a callback that
// destroys its own object may finish running. Anything that runs later than the call that
// scheduled it (a Java reply, an HTTP completion, a timer) must hold a `WeakRef`, never a raw
// pointer.

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Object;

// The shared part a weak reference watches. `object` is cleared when the memory is freed,
// `alive` when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
public:
    virtual ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int64_t GetInstanceID() const { return instanceId_; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

    // Destroys a scene object (with its children and components) or one component.
    static void Destroy(Object* object);

    // True when the pointer is non-null and the object has not been destroyed.
    static bool IsValid(const Object* object) { return object != nullptr && object->IsAlive(); }

protected:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: same name, new identity.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;

    virtual void DestroyNow() = 0;

private:
    friend class SceneRegistry;
    std::string name_;
    int64_t instanceId_;
    std::shared_ptr<ObjectLife> life_;
};

// A non-owning reference that reads as absent once its object is destroyed.
//
//   Engine::WeakRef<ThirdPartyWrapper> self(this);
//   later: if (auto* wrapper = self.get()) wrapper->OnReply(text);
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object != nullptr) {
            life_ = object->life();
            object_ = object;
        }
    }

    T* get() const { return (life_ && life_->alive) ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        life_.reset();
        object_ = nullptr;
    }
    bool operator==(const WeakRef& other) const { return get() == other.get(); }

private:
    std::shared_ptr<ObjectLife> life_;
    T* object_ = nullptr;
};

}  // namespace Engine
