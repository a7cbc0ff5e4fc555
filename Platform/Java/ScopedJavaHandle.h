#pragma once

// Owns one handle of a Java backend and gives it back on destruction. The backend is kept alive
// by the owner, so a handle always goes back to the side that issued it, also after the
// process-wide backend was swapped. Movable, not copyable; a moved-from owner holds nothing.

#include <memory>

#include "Platform/Java/JavaBackend.h"

namespace Java {

class ScopedJavaHandle {
public:
    ScopedJavaHandle() = default;
    ScopedJavaHandle(std::shared_ptr<JavaBackend> backend, JavaHandle handle);
    ~ScopedJavaHandle();

    ScopedJavaHandle(ScopedJavaHandle&& other) noexcept;
    ScopedJavaHandle& operator=(ScopedJavaHandle&& other) noexcept;
    ScopedJavaHandle(const ScopedJavaHandle&) = delete;
    ScopedJavaHandle& operator=(const ScopedJavaHandle&) = delete;

    JavaHandle Get() const { return handle_; }
    bool IsNull() const { return handle_.IsNull(); }
    // The backend that issued the handle; null for an empty owner.
    const std::shared_ptr<JavaBackend>& Backend() const { return backend_; }

    // Gives the handle back now; the owner is empty afterwards.
    void Reset() noexcept;

private:
    std::shared_ptr<JavaBackend> backend_;
    JavaHandle handle_;
};

}  // namespace Java
