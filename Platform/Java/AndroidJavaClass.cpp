/*
 * Looks up a Java class through the shared backend and keeps its handle for static calls and field
 * reads. Both go the same way: refuse a released handle, ask the backend, then pass the answer
 * through the kind check with a label naming the member.
 */
#include "Platform/Java/AndroidJavaClass.h"

#include <fmt/format.h>

#include "Platform/Java/JavaBridge.h"

namespace Java {

AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {
    std::shared_ptr<JavaBackend> backend = JavaBridge::SharedBackend();
    JavaHandle handle = backend->FindClass(className_);
    // A backend is to raise for a missing class; a null handle is treated the same way.
    if (handle.IsNull()) throw JavaException(fmt::format("java.lang.ClassNotFoundException: {}", className_));
    // The handle is stored together with the backend that issued it, so later calls go to that
    // same backend.
    handle_ = ScopedJavaHandle(std::move(backend), handle);
}

// Must run before the handle is used. An empty class name is reported as "moved from".
void AndroidJavaClass::ExpectOpen(std::string_view member) const {
    if (handle_.IsNull()) {
        throw JavaException(fmt::format("Java member {} was used on a released class handle ({})", member,
                                        className_.empty() ? "moved from" : className_));
    }
}

JavaValue AndroidJavaClass::InvokeStatic(std::string_view method, std::span<const JavaValue> args,
                                         JavaType result) const {
    ExpectOpen(method);
    const std::shared_ptr<JavaBackend>& backend = handle_.Backend();
    JavaValue value = backend->CallStatic(handle_.Get(), std::string(method), args, result);
    // The label is built from class and member, for example "Java method a.b.C.run".
    return Detail::ExpectKind(std::move(value), result, backend,
                              fmt::format("Java method {}.{}", className_, method));
}

JavaValue AndroidJavaClass::ReadStatic(std::string_view field, JavaType type) const {
    ExpectOpen(field);
    const std::shared_ptr<JavaBackend>& backend = handle_.Backend();
    JavaValue value = backend->GetStatic(handle_.Get(), std::string(field), type);
    return Detail::ExpectKind(std::move(value), type, backend,
                              fmt::format("Java field {}.{}", className_, field));
}

}  // namespace Java
