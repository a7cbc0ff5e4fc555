#pragma once

// Raised by the composite formatter (StringFormat) for a malformed format string or a format
// item that names a missing argument, and by number formatting for a format specifier that the
// value's type does not support ("{0:X}" of a double). The message names the problem and quotes
// the format string, so a log line that catches it is enough to find the faulty text.
//
//   try {
//       text = Engine::Format(pattern, code);
//   } catch (const Engine::FormatException& e) {
//       Engine::Debug::LogException(e);
//   }

#include <stdexcept>
#include <string>

namespace Engine {

class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Engine
