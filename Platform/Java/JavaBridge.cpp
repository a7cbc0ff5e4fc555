/*
 * Keeps the one process-wide backend in a slot guarded by a mutex. Both getters go through
 * Installed, which fills an empty slot with an in-process backend on first use, and SetBackend
 * swaps the content, so callers always get a backend.
 */
#include "Platform/Java/JavaBridge.h"

#include <mutex>

#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Java/InProcessJavaBackend.h"

namespace Java {

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<JavaBackend> backend;
};

Slot& BackendSlot() {
    // A local static is built on the first call, so the slot is ready even for callers that run
    // during static initialization.
    static Slot slot;
    return slot;
}

// Callers hold the slot's mutex.
std::shared_ptr<JavaBackend>& Installed(Slot& slot) {
    if (!slot.backend) slot.backend = std::make_shared<InProcessJavaBackend>();
    return slot.backend;
}

}  // namespace

JavaBackend& JavaBridge::Backend() {
    Slot& slot = BackendSlot();
    std::lock_guard lock(slot.mutex);
    return *Installed(slot);
}

std::shared_ptr<JavaBackend> JavaBridge::SharedBackend() {
    Slot& slot = BackendSlot();
    std::lock_guard lock(slot.mutex);
    // The returned copy shares ownership, so its holder keeps this backend alive across a later
    // SetBackend.
    return Installed(slot);
}

void JavaBridge::SetBackend(std::shared_ptr<JavaBackend> backend) {
    Slot& slot = BackendSlot();
    std::shared_ptr<JavaBackend> previous;
    {
        std::lock_guard lock(slot.mutex);
        previous = std::move(slot.backend);
        slot.backend = backend ? std::move(backend) : std::make_shared<InProcessJavaBackend>();
    }
    // The previous backend is let go outside the lock: its destructor may release handles.
}

void JavaBridge::ResetForTests() { SetBackend(nullptr); }

}  // namespace Java

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "JavaBridge",
                                       &Java::JavaBridge::ResetForTests};

}  // namespace
