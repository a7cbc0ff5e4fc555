#pragma once

// What a scripted Java method answers or a scripted static field holds: a plain value (any
// JavaArgument: text, int32_t, int64_t, float, bool, ByteArray, or the nullable forms), an
// instance of a scripted class, a null object (nullptr or an empty shared_ptr), or nothing
// (the default, the answer of a void method). The in-process Java side turns an instance into a
// fresh handle each time it is handed out, as JNI hands out a new reference per call.
//
//   method.Returns("abc");                       // String
//   method.Returns(int32_t{700});                // int
//   method.Returns(std::optional<Java::ByteArray>{});   // null byte[]
//   method.Returns(singleton);                   // std::shared_ptr<ScriptedJavaObject>
//   method.Returns(nullptr);                     // null object

#include <memory>
#include <variant>

#include "Platform/Java/InProcessJavaClass.h"
#include "Platform/Java/JavaValue.h"

namespace Java {

class ScriptedJavaObject;

class ScriptedResult {
public:
    // Conversions are implicit so that scripts read as plain values: Returns("abc").
    ScriptedResult() = default;

    template <JavaArgument T>
    ScriptedResult(T&& value) : value_(ToJavaValue(std::forward<T>(value))) {}

    ScriptedResult(std::shared_ptr<ScriptedJavaObject> object);
    ScriptedResult(std::nullptr_t) : ScriptedResult(std::shared_ptr<ScriptedJavaObject>()) {}

    JavaType Type() const;
    // The plain value; nullptr when this is an object (or a null object).
    const JavaValue* Value() const { return std::get_if<JavaValue>(&value_); }
    // The scripted instance; nullptr for a null object or a plain value.
    std::shared_ptr<ScriptedJavaObject> Object() const;
    // The answer as it goes back to the in-process Java side.
    InProcessJavaAnswer Answer() const;

private:
    std::variant<JavaValue, std::shared_ptr<ScriptedJavaObject>> value_;
};

}  // namespace Java
