/*
 * Builds an instance that holds its class weakly but owns a copy of the class name, so ClassName()
 * still answers once the class is gone.
 */
#include "tests/support/Java/ScriptedJavaObject.h"

#include "tests/support/Java/ScriptedJavaClass.h"

namespace Java {

ScriptedJavaObject::ScriptedJavaObject(std::weak_ptr<ScriptedJavaClass> javaClass, std::string className,
                                       uint64_t id)
    : class_(std::move(javaClass)), className_(std::move(className)), id_(id) {}

std::shared_ptr<InProcessJavaClass> ScriptedJavaObject::JavaClass() const { return Class(); }

}  // namespace Java
