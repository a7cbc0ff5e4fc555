#pragma once

// Every class that keeps process-wide state (a singleton, a function-local static, a static
// member) offers `static void ResetForTests()`, which puts that state back to its defaults, and
// registers it here from its own source file:
//
//   // Time.cpp
//   namespace {
//   const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Time", &Engine::Time::ResetForTests};
//   }
//
// Because the registration sits next to the state, a class's reset is known exactly when the
// class is linked into the program, and adding a slot means editing that class alone.
//
// Contract:
//   - Registrations run during static initialisation, before main, on the thread that runs it.
//     The list lives in a function-local static, so the order in which source files initialise
//     does not matter. Registering after start-up is not supported.
//   - ResetAll runs on the main thread, outside a frame. It calls the upper layers first
//     (Launcher, Services, Sdk, Platform, Scene, then Engine; see ResetLayer.h), and within one
//     layer in registration order. Across source files that order follows the link, so a reset
//     must not rely on another reset of its own layer having run.
//   - A reset puts its state back to the defaults of a fresh process; only the clock source
//     survives (Time). Test defaults (a virtual clock, a fixed time zone) are the harness's
//     business, applied after ResetAll.

#include <string_view>
#include <vector>

#include "Platform/Engine/ResetLayer.h"

namespace Engine {

class ProcessStateRegistry {
public:
    using ResetFunction = void (*)();

    struct Entry {
        ResetLayer layer;
        std::string_view name;
        ResetFunction reset;
    };

    ProcessStateRegistry() = delete;

    // `name` must outlive the program (a string literal).
    static void Register(ResetLayer layer, std::string_view name, ResetFunction reset);
    // Calls every registered reset, upper layers first.
    static void ResetAll();
    // Calls the resets of `lowest` and of every layer above it, upper layers first: a test that
    // starts the SDK afresh part-way keeps the Java side and the engine it runs on.
    static void ResetDownTo(ResetLayer lowest);
    // The registrations in the order ResetAll calls them.
    static std::vector<Entry> Entries();
};

}  // namespace Engine
