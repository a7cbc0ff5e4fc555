#include "tests/support/LogCapture.h"

#include <mutex>

namespace TestSupport {

using Engine::Debug;
using Engine::LogType;

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

LogCapture::LogCapture() : state_(new State) {
    // The sink captures the state pointer, not this object, so it touches nothing but the lock and
    // the entries.
    State* state = state_;
    previous_ = Debug::SetSink([state](LogType type, std::string_view message) {
        std::lock_guard lock(state->mutex);
        state->entries.push_back({type, std::string(message)});
    });
}

LogCapture::~LogCapture() {
    // The previous sink goes back before the state is deleted; in the other order a line logged in
    // between would write to freed memory.
    Debug::SetSink(std::move(previous_));
    delete state_;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

int LogCapture::Count(LogType type, std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    int count = 0;
    for (const Entry& entry : state_->entries) {
        // An empty fragment is found at position 0 of any text, so leaving it out counts all lines
        // of the type.
        if (entry.type == type && entry.message.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

bool LogCapture::AnyContains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    for (const Entry& entry : state_->entries) {
        if (entry.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    // The storage goes too, so a test that measures the heap after a Clear measures its code.
    decltype(state_->entries)().swap(state_->entries);
}

}  // namespace TestSupport
