#pragma once

// A type of a loaded module, with its public static methods found by name.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/HotUpdate/HotUpdateModuleTable.h"
#include "Platform/HotUpdate/MethodInfo.h"

namespace HotUpdate {

class Type {
public:
    Type(std::string name, std::vector<MethodInfo> methods);

    const std::string& Name() const { return name_; }
    // The first method of that name; nullptr when there is none.
    const MethodInfo* GetMethod(std::string_view name) const;
    // The method of that name whose parameters are exactly these; nullptr when there is none.
    const MethodInfo* GetMethod(std::string_view name, const std::vector<ValueKind>& parameters) const;

private:
    std::string name_;
    std::vector<MethodInfo> methods_;
};

}  // namespace HotUpdate
