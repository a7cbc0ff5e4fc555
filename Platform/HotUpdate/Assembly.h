#pragma once

// A game module loaded from bytes: the bytes go into an anonymous memory file, which the dynamic
// loader opens through /proc/self/fd, so nothing is written to disk. The module's exported table
// lists its types and their static methods.
//
//   auto assembly = HotUpdate::Assembly::Load(bytes);
//   if (const HotUpdate::Type* type = assembly->GetType("GameManager")) {
//       if (const HotUpdate::MethodInfo* method = type->GetMethod("CreateNew")) method->Invoke({1, 2, "a",
//       "b"});
//   }
//
// A loaded assembly stays in the process (listed by GetLoadedAssemblies, its module mapped) until
// the process ends; there is no unload. Loading the same bytes again loads a second, independent copy.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/HotUpdate/Type.h"

namespace HotUpdate {

class Assembly {
public:
    // Throws HotUpdateException: BadImage when the bytes are not a well-formed shared object for
    // this machine (see ModuleImage.h) or do not load, MissingEntry when the module exports no table
    // of this loader's version or its table does not lie within the module.
    static std::shared_ptr<Assembly> Load(std::span<const uint8_t> bytes);
    // Every assembly loaded in this process, oldest first.
    static const std::vector<std::shared_ptr<Assembly>>& GetLoadedAssemblies();
    // Forgets the loaded assemblies; their modules stay mapped.
    static void ResetForTests();

    ~Assembly();
    Assembly(const Assembly&) = delete;
    Assembly& operator=(const Assembly&) = delete;

    const std::string& GetName() const { return name_; }
    // The type of that name; nullptr when the module has none.
    const Type* GetType(std::string_view name) const;
    const std::vector<Type>& GetTypes() const { return types_; }

private:
    Assembly(std::string name, std::vector<Type> types);

    std::string name_;
    std::vector<Type> types_;
};

}  // namespace HotUpdate
