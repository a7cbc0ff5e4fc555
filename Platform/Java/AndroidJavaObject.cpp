/*
 * Sends a call on a Java object to the backend behind its handle and checks the kind of the
 * answer. Invoke passes what the backend returns through ExpectKind, so a value of another kind
 * than requested ends in JavaException before the header's typed conversion sees it. Adopt turns
 * an answered handle into an owning object.
 */
#include "Platform/Java/AndroidJavaObject.h"

#include <fmt/format.h>

#include <string>

namespace Java {

namespace Detail {

JavaValue ExpectKind(JavaValue value, JavaType expected, const std::shared_ptr<JavaBackend>& backend,
                     std::string_view subject) {
    JavaType actual = TypeOf(value);
    if (actual == expected) return value;
    // The rejected value may carry a handle that no caller will receive, so it goes back before
    // the throw. A null handle owes no release.
    if (const JavaHandle* handle = std::get_if<JavaHandle>(&value); handle && !handle->IsNull() && backend) {
        backend->Release(*handle);
    }
    throw JavaException(fmt::format("{} gave {} where {} was expected", subject, JavaTypeName(actual),
                                    JavaTypeName(expected)));
}

}  // namespace Detail

AndroidJavaObject AndroidJavaObject::Adopt(std::shared_ptr<JavaBackend> backend, JavaHandle handle) {
    if (handle.IsNull()) return AndroidJavaObject();
    return AndroidJavaObject(ScopedJavaHandle(std::move(backend), handle));
}

JavaValue AndroidJavaObject::Invoke(std::string_view method, std::span<const JavaValue> args,
                                    JavaType result) const {
    if (IsNull()) throw JavaException(fmt::format("Java method {} was called on a null object", method));
    const std::shared_ptr<JavaBackend>& backend = handle_.Backend();
    JavaValue value = backend->Call(handle_.Get(), std::string(method), args, result);
    return Detail::ExpectKind(std::move(value), result, backend, fmt::format("Java method {}", method));
}

}  // namespace Java
