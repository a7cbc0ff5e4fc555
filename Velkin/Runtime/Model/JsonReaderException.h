#pragma once

// The JSON reader's own error: a text that is not JSON, text after the first value, or a value
// of the wrong kind for the member it should fill. `Serializable::FromJson` turns it into a
// SerializationException; the direct reads of the bridge (share targets, language preference,
// start-up parameters) let it reach their callers as it is.
//
// The message never quotes the input: parse errors name their kind and byte position only
// ("syntax error at byte 17"), and member errors name the member's path but not its value, so
// the message is safe to log even when the text carried a token or a DSN.

#include <stdexcept>
#include <string>

namespace Velkin::Core {

class JsonReaderException : public std::runtime_error {
public:
    explicit JsonReaderException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velkin::Core
