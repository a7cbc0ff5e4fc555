/*
 * Every object gets an id from an atomic counter and its own shared life record, which can outlive
 * it.
 */
#include "Platform/Engine/Object.h"

#include <atomic>

#include "Platform/Engine/MainThread.h"

namespace Engine {

namespace {
int64_t NextInstanceId() {
    static std::atomic<int64_t> next{1};
    return next++;
}
}  // namespace

Object::Object() : instanceId_(NextInstanceId()), life_(std::make_shared<ObjectLife>()) { life_->object = this; }

Object::Object(std::string name) : Object() { name_ = std::move(name); }

// Delegating gives the copy its own life record; sharing one would make either object's
// destruction mark both dead.
Object::Object(const Object& other) : Object() { name_ = other.name_; }

Object::~Object() {
    life_->alive = false;
    life_->object = nullptr;
}

void Object::Destroy(Object* object) {
    MainThread::Check("Object::Destroy");
    if (object != nullptr) object->DestroyNow();
}

}  // namespace Engine
