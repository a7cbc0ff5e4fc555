#pragma once

// A Java class of the in-process Java side, written in C++: the desktop host's device-like
// classes and the tests' scripted ones implement it and register with InProcessJavaBackend,
// which resolves handles and hands every call on the class or one of its instances here.
//
// Answers: a plain value, an instance (a new handle for the caller), or a null object (an empty
// instance pointer); a void method answers any value, which the caller ignores. A failure raises
// JavaException with Java's own message ("java.lang.NoSuchMethodError: ...").
//
// Threading: calls come from the main thread; the backend holds no lock while one runs.

#include <memory>
#include <span>
#include <string>
#include <variant>

#include "Platform/Java/InProcessJavaObject.h"
#include "Platform/Java/JavaValue.h"

namespace Java {

using InProcessJavaAnswer = std::variant<JavaValue, std::shared_ptr<InProcessJavaObject>>;

class InProcessJavaClass {
public:
    virtual ~InProcessJavaClass() = default;

    // The fully qualified name the class is found by ("android.os.Build").
    virtual const std::string& Name() const = 0;
    // A static call when `instance` is null, else a call on that instance of this class.
    // `result` is the kind the caller asked for.
    virtual InProcessJavaAnswer Invoke(const InProcessJavaObject* instance, const std::string& method,
                                       std::span<const JavaValue> args, JavaType result) = 0;
    virtual InProcessJavaAnswer ReadStaticField(const std::string& field, JavaType type) const = 0;
};

}  // namespace Java
