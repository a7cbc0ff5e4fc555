/*
 * Stores the given identity; the class arrives as a weak pointer, which does not own it.
 */
#include "Platform/Java/ScriptedJavaObject.h"

namespace Java {

ScriptedJavaObject::ScriptedJavaObject(std::weak_ptr<ScriptedJavaClass> javaClass, std::string className,
                                       uint64_t id)
    : class_(std::move(javaClass)), className_(std::move(className)), id_(id) {}

}  // namespace Java
