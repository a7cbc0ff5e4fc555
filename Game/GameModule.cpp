// The module's one export: the table of its types and their static methods.

#include "Game/GameManager.h"
#include "Platform/HotUpdate/HotUpdateModuleTable.h"
#include "Platform/HotUpdate/MethodTrampoline.h"

namespace {

// The name string and the template argument are separate, so a renamed method needs both changed.
const HotUpdateMethodEntry kGameManagerMethods[] = {
    HotUpdate::MethodTrampoline<&GameManager::CreateNew>::Entry("CreateNew"),
    HotUpdate::MethodTrampoline<&GameManager::LastCall>::Entry("LastCall"),
    HotUpdate::MethodTrampoline<&GameManager::Edition>::Entry("Edition"),
    HotUpdate::MethodTrampoline<&GameManager::Fail>::Entry("Fail"),
};

const HotUpdateTypeEntry kTypes[] = {
    {"GameManager", kGameManagerMethods, sizeof(kGameManagerMethods) / sizeof(kGameManagerMethods[0])},
};

// The count comes from sizeof, so a new type row is picked up without another edit.
const HotUpdateModuleTable kTable{HOT_UPDATE_ABI_VERSION, "EngineGame", kTypes,
                                  sizeof(kTypes) / sizeof(kTypes[0])};

}  // namespace

// C linkage keeps the symbol name unmangled. The returned pointer refers to static data, which the
// caller must not free.
extern "C" __attribute__((visibility("default"))) const HotUpdateModuleTable* HotUpdateModule() {
    return &kTable;
}
