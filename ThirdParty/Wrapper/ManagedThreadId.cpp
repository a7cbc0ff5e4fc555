#include "ThirdParty/Wrapper/ManagedThreadId.h"

#include <atomic>

namespace ThirdParty::Extensions {

namespace {

std::atomic<int> nextId{1};
thread_local int assignedId = 0;
thread_local std::optional<int> overrideId;

// Claims id 1 for the thread that runs static initialisation, the main thread.
[[maybe_unused]] const int mainThreadId = ManagedThreadId::Current();

}  // namespace

int ManagedThreadId::Current() {
    if (overrideId) return *overrideId;
    if (assignedId == 0) assignedId = nextId.fetch_add(1);
    return assignedId;
}

ManagedThreadId::ScopedOverrideForTests::ScopedOverrideForTests(int id) : previous_(overrideId) {
    overrideId = id;
}

ManagedThreadId::ScopedOverrideForTests::~ScopedOverrideForTests() { overrideId = previous_; }

}  // namespace ThirdParty::Extensions
