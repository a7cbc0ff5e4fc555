/*
 * Counts clear requests in one function-local static, shared by reference so that ClearCache
 * raises it, clearCacheCount reads it and ResetForTests sets it back to zero.
 */
#include "Platform/Engine/Caching.h"

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

int& ClearCount() {
    static int count = 0;
    return count;
}

}  // namespace

bool Caching::ClearCache() {
    ++ClearCount();
    return true;
}

int Caching::clearCacheCount() { return ClearCount(); }

void Caching::ResetForTests() { ClearCount() = 0; }

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Caching",
                                       &Engine::Caching::ResetForTests};

}  // namespace
