/*
 * Copies a module's type entry into a name and method list, then searches that list in table
 * order. The returned pointers refer to elements of this list and are valid only while it exists.
 */
#include "Platform/HotUpdate/Type.h"

namespace HotUpdate {

Type::Type(const HotUpdateTypeEntry& entry) : name_(entry.name) {
    for (size_t i = 0; i < entry.methodCount; ++i) methods_.emplace_back(entry.methods[i]);
}

const MethodInfo* Type::GetMethod(std::string_view name) const {
    for (const MethodInfo& method : methods_) {
        if (method.Name() == name) return &method;
    }
    return nullptr;
}

const MethodInfo* Type::GetMethod(std::string_view name, const std::vector<ValueKind>& parameters) const {
    for (const MethodInfo& method : methods_) {
        if (method.Name() == name && method.ParameterKinds() == parameters) return &method;
    }
    return nullptr;
}

}  // namespace HotUpdate
