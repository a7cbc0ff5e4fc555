#pragma once

// The process-wide Java side that AndroidJavaClass talks to. At process start, and after
// ResetForTests, it is an empty in-process Java side: every class lookup fails, as on a device without
// the class. The host and tests install a backend of their own (usually an InProcessJavaBackend
// with stand-in classes registered).
//
//   auto backend = Java::InProcessJavaBackend::Install();   // SetBackend(new backend)
//   backend->RegisterClass(std::make_shared<DeviceBuildClass>());   // a stand-in class
//   ...
//   Java::JavaBridge::ResetForTests();
//
// Threading: install and reset on the main thread, between calls. Objects keep the backend that
// gave them their handles alive and release into it, so swapping backends never sends a handle
// to the wrong side.

#include <memory>

#include "Platform/Java/JavaBackend.h"

namespace Java {

class JavaBridge {
public:
    // The installed backend. The reference is valid until the next SetBackend or ResetForTests.
    static JavaBackend& Backend();
    static std::shared_ptr<JavaBackend> SharedBackend();
    // Installs a backend; a null pointer is the same as ResetForTests.
    static void SetBackend(std::shared_ptr<JavaBackend> backend);
    // Installs a fresh, empty in-process Java side.
    static void ResetForTests();
};

}  // namespace Java
