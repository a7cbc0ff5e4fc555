#pragma once

// A public static method of a loaded module's type, called with boxed arguments.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/HotUpdate/HotUpdateModuleTable.h"
#include "Platform/HotUpdate/Value.h"

namespace HotUpdate {

class MethodInfo {
public:
    // A method as the loader read it from the module's table: the kinds are the table's raw values
    // (an unknown kind reads as null).
    MethodInfo(std::string name, const std::vector<uint32_t>& parameterKinds, uint32_t returnKind,
               HotUpdateInvoke invoke);

    const std::string& Name() const { return name_; }
    const std::vector<ValueKind>& ParameterKinds() const { return parameters_; }
    ValueKind ReturnKind() const { return returnKind_; }

    // Calls the method (there is no instance: every method is static). Throws HotUpdateException:
    // ArgumentMismatch when the arguments do not fit the parameters, TargetInvocation with the
    // module's error when the method failed inside the module.
    Value Invoke(const std::vector<Value>& args) const;

private:
    std::string name_;
    std::vector<ValueKind> parameters_;
    ValueKind returnKind_;
    HotUpdateInvoke invoke_;
};

}  // namespace HotUpdate
