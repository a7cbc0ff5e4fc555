/*
 * Reset is the one path that gives a handle back, shared by the destructor and move assignment.
 * Both moves null the source's handle, so its later reset releases nothing.
 */
#include "Platform/Java/ScopedJavaHandle.h"

#include <utility>

namespace Java {

ScopedJavaHandle::ScopedJavaHandle(std::shared_ptr<JavaBackend> backend, JavaHandle handle)
    : backend_(std::move(backend)), handle_(handle) {}

ScopedJavaHandle::~ScopedJavaHandle() { Reset(); }

ScopedJavaHandle::ScopedJavaHandle(ScopedJavaHandle&& other) noexcept
    : backend_(std::move(other.backend_)), handle_(std::exchange(other.handle_, JavaHandle{})) {}

ScopedJavaHandle& ScopedJavaHandle::operator=(ScopedJavaHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        backend_ = std::move(other.backend_);
        handle_ = std::exchange(other.handle_, JavaHandle{});
    }
    return *this;
}

void ScopedJavaHandle::Reset() noexcept {
    // Release needs the backend, so backend_ is dropped last.
    if (!handle_.IsNull() && backend_) backend_->Release(handle_);
    handle_ = JavaHandle{};
    backend_.reset();
}

}  // namespace Java
