#pragma once

// A small positive number per thread, fixed for the thread's life: the first thread that asks
// (in practice the main thread, which asks during static initialisation) gets 1, each later one
// the next number. The local log writes it at the start of each entry, so entries of different
// threads can be told apart. It is not an operating-system thread id, and numbers are never
// reused within a process.
//
//   int id = ThirdParty::Extensions::ManagedThreadId::Current();
//
//   // tests: pin the id of the calling thread for a while
//   ManagedThreadId::ScopedOverrideForTests pin(123);
//
// Safe from any thread.

#include <optional>

namespace ThirdParty::Extensions {

class ManagedThreadId {
public:
    static int Current();

    // While alive, Current() on the constructing thread answers `id`. Scopes nest; destroy them
    // on the thread that made them.
    class ScopedOverrideForTests {
    public:
        explicit ScopedOverrideForTests(int id);
        ~ScopedOverrideForTests();
        ScopedOverrideForTests(const ScopedOverrideForTests&) = delete;
        ScopedOverrideForTests& operator=(const ScopedOverrideForTests&) = delete;

    private:
        std::optional<int> previous_;
    };
};

}  // namespace ThirdParty::Extensions
