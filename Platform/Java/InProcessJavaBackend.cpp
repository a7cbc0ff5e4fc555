/*
 * Plays the Java side inside the process with two tables under one mutex: classes by name, and
 * live handles by number. A lookup or an answered instance is issued a handle; a later call
 * resolves that handle to its class or object, runs the C++ method, and converts the answer with
 * ToJava. The mutex is held for the table work alone and let go before Invoke or ReadStaticField
 * runs, so those may call back into the backend without deadlock.
 */
#include "Platform/Java/InProcessJavaBackend.h"

#include <fmt/format.h>

#include "Platform/Engine/Debug.h"
#include "Platform/Java/JavaBridge.h"
#include "Platform/Java/JavaException.h"

namespace Java {

std::shared_ptr<InProcessJavaBackend> InProcessJavaBackend::Install() {
    auto backend = std::make_shared<InProcessJavaBackend>();
    JavaBridge::SetBackend(backend);
    return backend;
}

void InProcessJavaBackend::RegisterClass(std::shared_ptr<InProcessJavaClass> javaClass) {
    std::lock_guard lock(mutex_);
    std::string name = javaClass->Name();
    classes_.insert_or_assign(std::move(name), std::move(javaClass));
}

void InProcessJavaBackend::UnregisterClass(const std::shared_ptr<InProcessJavaClass>& javaClass) {
    std::lock_guard lock(mutex_);
    auto found = classes_.find(javaClass->Name());
    // Compares identity, not just the name. If class A was registered and then replaced by B under
    // the same name, unregistering A leaves B in place.
    if (found != classes_.end() && found->second == javaClass) classes_.erase(found);
}

std::shared_ptr<InProcessJavaClass> InProcessJavaBackend::FindRegisteredClass(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}

size_t InProcessJavaBackend::LiveHandleCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

JavaHandle InProcessJavaBackend::Issue(Referent referent) {
    std::lock_guard lock(mutex_);
    // Numbers start at 1, which keeps 0 for null, and the counter only goes up: after issuing 1
    // and 2 and releasing 1, the next handle is 3. A stale handle is therefore reported as not
    // live instead of reaching a newer object.
    JavaHandle handle{nextHandle_++};
    handles_.emplace(handle.id, std::move(referent));
    return handle;
}

InProcessJavaBackend::Referent InProcessJavaBackend::Resolve(JavaHandle handle) const {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(handle.id);
    if (found == handles_.end()) {
        throw JavaException(fmt::format("Java handle {} is not live (released, or never issued)", handle.id));
    }
    // Returns a copy that shares ownership, so the class or object outlives the call made on it
    // even if its handle is released or its class unregistered meanwhile.
    return found->second;
}

std::shared_ptr<InProcessJavaClass> InProcessJavaBackend::ResolveClass(JavaHandle handle) const {
    Referent referent = Resolve(handle);
    if (auto* javaClass = std::get_if<std::shared_ptr<InProcessJavaClass>>(&referent)) return *javaClass;
    throw JavaException(fmt::format("Java handle {} refers to an object, not a class", handle.id));
}

JavaValue InProcessJavaBackend::ToJava(const InProcessJavaAnswer& answer) {
    if (const JavaValue* value = std::get_if<JavaValue>(&answer)) return *value;
    std::shared_ptr<InProcessJavaObject> object = std::get<std::shared_ptr<InProcessJavaObject>>(answer);
    // A null instance becomes handle 0 with no table entry, so it does not count as live and needs
    // no release.
    if (!object) return JavaHandle{};
    return Issue(std::move(object));
}

JavaHandle InProcessJavaBackend::FindClass(const std::string& className) {
    std::shared_ptr<InProcessJavaClass> javaClass = FindRegisteredClass(className);
    if (!javaClass) throw JavaException(fmt::format("java.lang.ClassNotFoundException: {}", className));
    return Issue(std::move(javaClass));
}

JavaValue InProcessJavaBackend::CallStatic(JavaHandle javaClass, const std::string& method,
                                           std::span<const JavaValue> args, JavaType result) {
    std::shared_ptr<InProcessJavaClass> target = ResolveClass(javaClass);
    return ToJava(target->Invoke(nullptr, method, args, result));
}

JavaValue InProcessJavaBackend::Call(JavaHandle object, const std::string& method,
                                     std::span<const JavaValue> args, JavaType result) {
    Referent referent = Resolve(object);
    // Points into the local referent, which must stay in scope until Invoke below has returned.
    auto* instance = std::get_if<std::shared_ptr<InProcessJavaObject>>(&referent);
    if (instance == nullptr) {
        throw JavaException(fmt::format("Java handle {} refers to a class, not an object", object.id));
    }
    // An object does not guarantee that its class still exists, so this can be null; the object's
    // own ClassName still supplies the name for the message.
    std::shared_ptr<InProcessJavaClass> javaClass = (*instance)->JavaClass();
    if (!javaClass) {
        throw JavaException(
            fmt::format("java.lang.NoClassDefFoundError: {} (the class of this object is gone)",
                        (*instance)->ClassName()));
    }
    return ToJava(javaClass->Invoke(instance->get(), method, args, result));
}

JavaValue InProcessJavaBackend::GetStatic(JavaHandle javaClass, const std::string& field, JavaType type) {
    std::shared_ptr<InProcessJavaClass> target = ResolveClass(javaClass);
    return ToJava(target->ReadStaticField(field, type));
}

void InProcessJavaBackend::Release(JavaHandle handle) noexcept {
    if (handle.IsNull()) return;
    Referent released;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        auto found = handles_.find(handle.id);
        if (found != handles_.end()) {
            // Moving the reference out first means that the erase destroys only an emptied
            // pointer. A destructor run here that released a handle of its own would wait on the
            // mutex this thread already holds.
            released = std::move(found->second);
            handles_.erase(found);
            known = true;
        }
    }
    // `released` may hold the last reference to a class; it goes after the lock is let go.
    if (!known) {
        try {
            Engine::Debug::LogError(fmt::format(
                "Java handle {} was released but is not live (released twice, or never issued)", handle.id));
        } catch (...) {
            // Release must not raise; a failed log line is the lesser loss.
        }
    }
}

}  // namespace Java
