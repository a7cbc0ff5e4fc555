#pragma once

// What the bridge needs of a Java side: five operations, small enough to sit on JNI later
// (FindClass + NewGlobalRef, Call<Kind>Method with a signature built from the argument and result
// kinds, GetStatic<Kind>Field, DeleteGlobalRef).
//
// Handles: FindClass and every Object result hand out a new handle that the caller owns and gives
// back through Release exactly once. A null object result is JavaHandle{} and needs no release.
// AndroidJavaClass and AndroidJavaObject do this bookkeeping; code above them never sees handles.
//
// Errors: every operation raises JavaException, with the Java side's message for a Java
// exception. Release never raises.
//
// Threading: the bridge calls a backend from the engine's main thread only. A backend may still
// be told about handles from any thread (an object destroyed elsewhere), so Release must be safe
// from any thread.
//
// Results: the backend returns a value of the kind it was asked for, or raises. The bridge checks
// this anyway and turns any other kind into a JavaException, so a backend that answers with the
// wrong kind cannot hand a caller a wrong value.

#include <span>
#include <string>

#include "Platform/Java/JavaValue.h"

namespace Java {

class JavaBackend {
public:
    virtual ~JavaBackend() = default;

    // A new handle to the class with this fully qualified name ("android.os.Build$VERSION").
    virtual JavaHandle FindClass(const std::string& className) = 0;

    virtual JavaValue CallStatic(JavaHandle javaClass, const std::string& method,
                                 std::span<const JavaValue> args, JavaType result) = 0;
    virtual JavaValue Call(JavaHandle object, const std::string& method, std::span<const JavaValue> args,
                           JavaType result) = 0;
    virtual JavaValue GetStatic(JavaHandle javaClass, const std::string& field, JavaType type) = 0;

    virtual void Release(JavaHandle handle) noexcept = 0;
};

}  // namespace Java
