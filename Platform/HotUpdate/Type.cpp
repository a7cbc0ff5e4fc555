#include "Platform/HotUpdate/Type.h"

#include <utility>

namespace HotUpdate {

Type::Type(std::string name, std::vector<MethodInfo> methods)
    : name_(std::move(name)), methods_(std::move(methods)) {}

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
