#pragma once

// One entry of a kit event list (a button's onClick and onPress, a progress bar's onChange, a
// tween's onFinished): a callback, optionally named by a target and a method name so that adding
// the same handler twice keeps one entry and a handler can be removed again.
//
//   EventDelegate::Set(button->onClick, EventDelegate(this, "OnEnterGame", [this] { OnEnterGame(); }));
//   EventDelegate::Add(bar->onChange, EventDelegate(this, "OnScrollBar", [this] { OnScrollBar(); }));
//   EventDelegate::Execute(button->onPress);   // in order; an exception stops the walk and escapes
//
// Lists are plain vectors the owner keeps. Execute walks a snapshot, so a callback may change the
// list it runs from; one-shot entries leave the list after they have run.
//
// Lifetime: a callback that captures `this` must not outlive its target; the kit's owners clear
// or drop their lists with the object.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class EventDelegate {
public:
    using Callback = std::function<void()>;

    EventDelegate() = default;
    // An anonymous entry: never treated as a duplicate, removed only by Clear or as a one-shot.
    EventDelegate(Callback callback, bool oneShot = false);
    // A named entry: `target` and `methodName` identify the handler.
    EventDelegate(const void* target, std::string methodName, Callback callback, bool oneShot = false);

    bool oneShot = false;

    bool isValid() const { return static_cast<bool>(callback_); }
    const void* target() const { return target_; }
    const std::string& methodName() const { return methodName_; }
    bool Matches(const void* target, std::string_view methodName) const;
    // Runs the callback; an exception escapes to the caller.
    void Execute() const;

    // Runs every entry in order. The first exception stops the walk and escapes to the caller.
    static void Execute(std::vector<EventDelegate>& list);
    // Runs every entry in order; an exception of one entry is written to the engine log at
    // exception level (prefixed by `where`) and the walk goes on with the next.
    static void ExecuteEachGuarded(std::vector<EventDelegate>& list, std::string_view where);
    static bool IsValid(const std::vector<EventDelegate>& list);
    // Clears the list, then adds the entry.
    static void Set(std::vector<EventDelegate>& list, EventDelegate entry);
    // Appends the entry unless a named entry with the same target and method is already there.
    static void Add(std::vector<EventDelegate>& list, EventDelegate entry);
    static bool Remove(std::vector<EventDelegate>& list, const void* target, std::string_view methodName);

private:
    static void RemoveById(std::vector<EventDelegate>& list, uint64_t id);
    static uint64_t NextId();

    Callback callback_;
    const void* target_ = nullptr;
    std::string methodName_;
    uint64_t id_ = 0;
};
