#pragma once

// Captures every engine log line while it lives, through the engine log's sink slot, and puts
// the previous sink back on destruction. Lines are also kept when the engine logs from another
// thread.
//
//   TestSupport::LogCapture log;
//   Engine::Debug::LogWarning("disk almost full");
//   EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "almost full"));

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Debug.h"

namespace TestSupport {

class LogCapture {
public:
    struct Entry {
        Engine::LogType type;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // Number of lines of this type whose text contains the fragment.
    int Count(Engine::LogType type, std::string_view fragment = {}) const;
    bool Contains(Engine::LogType type, std::string_view fragment) const { return Count(type, fragment) > 0; }
    // Whether any line of any type contains the fragment (for "no secret was logged" checks).
    bool AnyContains(std::string_view fragment) const;
    void Clear();

private:
    Engine::Debug::Sink previous_;
    struct State;
    State* state_;
};

}  // namespace TestSupport
