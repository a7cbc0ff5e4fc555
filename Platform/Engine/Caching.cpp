#include "Platform/Engine/Caching.h"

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

void Caching::Reset() { ClearCount() = 0; }

}  // namespace Engine
