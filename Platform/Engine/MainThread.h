#pragma once

// The engine's one main thread, and the check that engine work happens on it.
//
// The thread that boots the player (`Player::Boot`) is the main thread. Before any boot (and
// after `Player::Reset`), the process's initial thread counts as the main thread, so a program
// or test that drives the engine without booting needs no set-up.
//
// Operations that change the scene, the routines, the message dispatch or the preferences call
// `MainThread::Check` with their name. On any other thread the check writes the operation and both
// thread ids to stderr and aborts, like a failed assertion: a race on the scene would otherwise
// corrupt it silently, far from its cause. The check is on whenever NDEBUG is not defined (debug
// and sanitizer builds) and compiles to nothing otherwise. Other threads may still post messages
// (see MessageQueue.h) and write to the local log.
//
// Thread ids are the operating system's (as `ps -L` and debuggers show them).
//
//   Engine::MainThread::Check("GameObject::Create");

namespace Engine {

class MainThread {
public:
    // Makes the calling thread the main thread. Claiming it from another thread than the one
    // that already holds it fails like `Check`.
    static void Claim(const char* operation);
    // Forgets the claim: the process's initial thread counts as the main thread again.
    static void Release();

    static bool IsCurrent();

#ifdef NDEBUG
    static void Check(const char*) {}
#else
    static void Check(const char* operation) {
        if (!IsCurrent()) Fail(operation);
    }
#endif

private:
    [[noreturn]] static void Fail(const char* operation);
};

}  // namespace Engine
