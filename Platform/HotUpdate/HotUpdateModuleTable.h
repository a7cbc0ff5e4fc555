#pragma once

// The plain C surface between the loader and a game module. A module exports one function,
//
//   extern "C" const HotUpdateModuleTable* HotUpdateModule();
//
// that returns a table of its types and their static methods. Only C types cross: arguments and
// results are tagged values whose strings the callee copies, and a failure inside the module is
// reported through the result sink instead of unwinding, because a C++ exception must never cross
// the boundary of a module the host did not build with it. Modules build their entries with the
// trampolines of MethodTrampoline.h.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bumped whenever a struct below changes shape; the loader refuses any other version.
#define HOT_UPDATE_ABI_VERSION 1u

// The name of the one function a module exports.
#define HOT_UPDATE_MODULE_ENTRY "HotUpdateModule"

typedef enum HotUpdateValueKind {
    HOT_UPDATE_NULL = 0,
    HOT_UPDATE_BOOL = 1,
    HOT_UPDATE_INT = 2,
    HOT_UPDATE_STRING = 3,
} HotUpdateValueKind;

// One boxed value. `text` points at `length` bytes (not necessarily zero-terminated) that stay
// valid only for the duration of the call that hands them over.
typedef struct HotUpdateArg {
    uint32_t kind;
    int32_t integer;
    const char* text;
    size_t length;
} HotUpdateArg;

// Where a method leaves its outcome: exactly one of the two calls, once.
typedef struct HotUpdateResultSink {
    void* context;
    void (*setResult)(void* context, const HotUpdateArg* value);
    // `errorType` names the failure's type, `message` says what happened; both zero-terminated.
    void (*setError)(void* context, const char* errorType, const char* message);
} HotUpdateResultSink;

typedef void (*HotUpdateInvoke)(const HotUpdateArg* args, size_t argCount, const HotUpdateResultSink* sink);

typedef struct HotUpdateMethodEntry {
    const char* name;
    const uint32_t* parameterKinds;
    size_t parameterCount;
    uint32_t returnKind;
    HotUpdateInvoke invoke;
} HotUpdateMethodEntry;

typedef struct HotUpdateTypeEntry {
    const char* name;
    const HotUpdateMethodEntry* methods;
    size_t methodCount;
} HotUpdateTypeEntry;

typedef struct HotUpdateModuleTable {
    uint32_t abiVersion;
    // The assembly's simple name.
    const char* assemblyName;
    const HotUpdateTypeEntry* types;
    size_t typeCount;
} HotUpdateModuleTable;

typedef const HotUpdateModuleTable* (*HotUpdateModuleFunction)(void);

#ifdef __cplusplus
}
#endif
