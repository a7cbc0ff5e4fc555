#pragma once

// The engine's cache of downloaded assets. The desktop keeps no such cache, so clearing it does
// nothing but count the request, which tests read back.
//
// Threading: main thread only.

namespace Engine {

class Caching {
public:
    // Clears the downloaded-asset cache. Returns true when the cache is clear afterwards.
    static bool ClearCache();
    // How many times ClearCache ran since the last ResetForTests.
    static int clearCacheCount();
    static void ResetForTests();
};

}  // namespace Engine
