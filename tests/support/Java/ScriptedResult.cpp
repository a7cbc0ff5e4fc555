/*
 * Reads the variant behind a scripted answer: a plain JavaValue or a pointer to a scripted object,
 * where a null pointer still counts as Object.
 */
#include "tests/support/Java/ScriptedResult.h"

#include "tests/support/Java/ScriptedJavaObject.h"

namespace Java {

ScriptedResult::ScriptedResult(std::shared_ptr<ScriptedJavaObject> object) : value_(std::move(object)) {}

JavaType ScriptedResult::Type() const {
    if (const JavaValue* value = Value()) return TypeOf(*value);
    return JavaType::Object;
}

std::shared_ptr<ScriptedJavaObject> ScriptedResult::Object() const {
    if (const auto* object = std::get_if<std::shared_ptr<ScriptedJavaObject>>(&value_)) return *object;
    return nullptr;
}

// A null object leaves here as an empty InProcessJavaObject pointer, not as a plain value.
InProcessJavaAnswer ScriptedResult::Answer() const {
    if (const JavaValue* value = Value()) return *value;
    return std::shared_ptr<InProcessJavaObject>(Object());
}

}  // namespace Java
