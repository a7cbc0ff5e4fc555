#pragma once

// Outside text quoted in a log line (asset names, message targets, reply names, preference keys,
// file paths) goes through `Escape`, so that a newline or other control character in it cannot
// forge a log line of its own or garble a terminal:
//
//   Engine::Debug::LogWarning(fmt::format("refused \"{}\"", Engine::LogText::Escape(name)));
//
// "\n", "\r" and "\t" become their two-character escapes, other bytes below 0x20 and 0x7f become
// "\xNN". All other bytes stay as they are: UTF-8 above ASCII, and backslashes (a text that spells
// "\n" out cannot break a line, and replies quoted in log lines keep their JSON escapes readable).
// Pure; any thread.

#include <string>
#include <string_view>

namespace Engine {

class LogText {
public:
    static std::string Escape(std::string_view text);
};

}  // namespace Engine
