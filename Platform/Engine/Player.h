#pragma once

// The player loop. One call of `Step` is one frame, in this order:
//
//   1. advance the clocks (scaled by the time scale, and unscaled);
//   2. sample input edges (the back key pressed since the last frame reads as down);
//   3. deliver queued messages (Java replies), first in, first out;
//   4. pump the network clients, which deliver their completions;
//   5. Start for components enabled since the last pass, in creation order;
//   6. Update of active, enabled components, in creation order;
//   7. resume routines in start order: next-frame and predicate waits, then due timed waits;
//   8. LateUpdate, in creation order;
//   then a scene load requested during the frame takes place.
//
// Destroyed objects are freed after each phase. Every callback the player makes (message
// handlers, network pumps, Start, Update, routine wait conditions and resumes, LateUpdate, scene
// loads and their builders, start-up hooks) runs under one guard (PlayerGuard.h): an exception of
// any type that escapes it is written to the engine log at exception level, naming where it
// happened, and the frame goes on with the next callback and the later phases. The "inside"
// flags (`inFrame`, the routine passes) are scoped, so no exception leaves them raised.
//
// Before the first frame, `Boot` runs the start-up phases: crash-report set-up hooks,
// after-assemblies-loaded hooks, before-scene-load hooks, the load of the first scene (its
// objects wake), after-scene-load hooks. Hooks of one phase run in registration order.
//
// Threading: the engine has one main thread, the thread that calls `Boot`; before any boot, the
// process's initial thread (see MainThread.h). Stepping, creating and destroying objects and
// components, starting routines, delivering messages and writing preferences happen on it only;
// in debug and sanitizer builds each of them checks this and aborts the process, naming the
// operation and both threads, when called from another thread. Other threads may post messages
// (MessageQueue.h), which the next frame delivers, and write to the local log. Tests step frames
// with a chosen delta on the virtual clock; the host measures real deltas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;

enum class StartupPhase { CrashReportSetup, AfterAssembliesLoaded, BeforeSceneLoad, AfterSceneLoad };

class Player {
public:
    static Player& Instance();

    void AddStartupHook(StartupPhase phase, std::string name, std::function<void()> hook);
    // Frame phase 4: a network client's per-frame pump. Returns an id for RemoveNetworkPump.
    int AddNetworkPump(std::function<void()> pump);
    void RemoveNetworkPump(int id);

    void Boot(const std::string& firstScene);
    void Step(double deltaSeconds);
    bool booted() const { return booted_; }
    bool inFrame() const { return inFrame_; }

    // The host calls this once when it stops (after honouring Application::Quit): the engine
    // writes its preferences to storage, as a device player does when the app ends.
    void Shutdown();

    // Forgets hooks and pumps, and which thread booted (tests).
    static void ResetForTests();

private:
    void DeliverMessages();
    void EndPhase();
    // Runs `callback` guarded on every started, active and enabled component that existed when
    // the pass began; components made during the pass wait for the next frame.
    static void RunStartedPass(std::string_view pass, std::string_view where, void (*callback)(Component*));

    struct Hook {
        StartupPhase phase;
        std::string name;
        std::function<void()> run;
    };
    std::vector<Hook> hooks_;
    std::vector<std::pair<int, std::function<void()>>> pumps_;
    int nextPumpId_ = 1;
    bool booted_ = false;
    bool inFrame_ = false;
};

}  // namespace Engine
