#include "Platform/Engine/MainThread.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {

// 0 while no thread has claimed the main thread: then the initial thread (whose id is the
// process id) counts.
std::atomic<pid_t> claimedThread{0};

pid_t CurrentThread() {
    // One system call per thread, not one per check.
    thread_local const pid_t id = gettid();
    return id;
}

pid_t MainThreadId() {
    pid_t claimed = claimedThread.load(std::memory_order_acquire);
    return claimed != 0 ? claimed : getpid();
}

}  // namespace

void MainThread::Claim(const char* operation) {
    pid_t expected = 0;
    const pid_t self = CurrentThread();
    if (claimedThread.compare_exchange_strong(expected, self, std::memory_order_acq_rel)) return;
    if (expected != self) Fail(operation);
}

void MainThread::Release() { claimedThread.store(0, std::memory_order_release); }

bool MainThread::IsCurrent() { return CurrentThread() == MainThreadId(); }

void MainThread::Fail(const char* operation) {
    std::fprintf(stderr,
                 "Engine main-thread check failed: %s called on thread %ld, but the engine's main thread is "
                 "%ld. Only the main thread may drive the engine; other threads post messages instead.\n",
                 operation, static_cast<long>(CurrentThread()), static_cast<long>(MainThreadId()));
    std::fflush(stderr);
    std::abort();
}

}  // namespace Engine
