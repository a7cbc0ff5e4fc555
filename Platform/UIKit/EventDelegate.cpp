/*
 * Keeps and runs lists of callbacks that may change while they run. Both list walks go over a copy
 * of the list and use the entry's id, which copies share, to take a one-shot out of the real list.
 * Add and Remove find entries by target and method name instead, through Matches.
 */
#include "Platform/UIKit/EventDelegate.h"

#include <algorithm>
#include <exception>

#include "Platform/Engine/PlayerGuard.h"

EventDelegate::EventDelegate(Callback callback, bool oneShot_)
    : oneShot(oneShot_), callback_(std::move(callback)), id_(NextId()) {}

EventDelegate::EventDelegate(const void* target, std::string methodName, Callback callback, bool oneShot_)
    : oneShot(oneShot_),
      callback_(std::move(callback)),
      target_(target),
      methodName_(std::move(methodName)),
      id_(NextId()) {}

uint64_t EventDelegate::NextId() {
    // Ids start at 1, so no entry built with a callback shares the 0 of a default-constructed one.
    static uint64_t next = 1;
    return next++;
}

bool EventDelegate::Matches(const void* target, std::string_view methodName) const {
    return target_ != nullptr && target_ == target && methodName_ == methodName;
}

void EventDelegate::Execute() const {
    if (callback_) callback_();
}

void EventDelegate::RemoveById(std::vector<EventDelegate>& list, uint64_t id) {
    list.erase(std::remove_if(list.begin(), list.end(), [id](const EventDelegate& e) { return e.id_ == id; }),
               list.end());
}

void EventDelegate::Execute(std::vector<EventDelegate>& list) {
    // An entry that a callback removes still runs in this walk, and one it adds waits for the
    // next.
    const std::vector<EventDelegate> snapshot = list;
    for (const EventDelegate& entry : snapshot) {
        if (!entry.isValid()) continue;
        // A one-shot leaves the list before it runs, so a throwing one does not run again.
        if (entry.oneShot) RemoveById(list, entry.id_);
        // If this throws, the later entries do not run, and one-shots among them stay in the list.
        entry.Execute();
    }
}

void EventDelegate::ExecuteEachGuarded(std::vector<EventDelegate>& list, std::string_view where) {
    const std::vector<EventDelegate> snapshot = list;
    for (const EventDelegate& entry : snapshot) {
        if (!entry.isValid()) continue;
        if (entry.oneShot) RemoveById(list, entry.id_);
        try {
            entry.Execute();
        } catch (...) {
            // The exception can only be fetched inside the handler; catching everything also
            // covers types not derived from std::exception.
            Engine::LogEscapedException(where, std::current_exception());
        }
    }
}

bool EventDelegate::IsValid(const std::vector<EventDelegate>& list) {
    return std::any_of(list.begin(), list.end(), [](const EventDelegate& e) { return e.isValid(); });
}

void EventDelegate::Set(std::vector<EventDelegate>& list, EventDelegate entry) {
    list.clear();
    list.push_back(std::move(entry));
}

void EventDelegate::Add(std::vector<EventDelegate>& list, EventDelegate entry) {
    if (entry.target_ != nullptr) {
        for (const EventDelegate& existing : list) {
            // The entry already in the list keeps its place, callback and one-shot flag; the new
            // one is dropped.
            if (existing.Matches(entry.target_, entry.methodName_)) return;
        }
    }
    list.push_back(std::move(entry));
}

bool EventDelegate::Remove(std::vector<EventDelegate>& list, const void* target,
                           std::string_view methodName) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const EventDelegate& e) { return e.Matches(target, methodName); });
    if (it == list.end()) return false;
    // Only the first match goes; the order of the others is kept.
    list.erase(it);
    return true;
}
