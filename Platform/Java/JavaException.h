#pragma once

// The one error of the Java bridge: a class or method that does not exist, an exception thrown on
// the Java side, a call on a null object, a result of another kind than the caller asked for.
// what() carries the message as the Java side gave it (for a thrown Java exception, its text
// exactly), or the bridge's own description for failures found on this side.
//
//   try {
//       Java::AndroidJavaClass build("android.os.Build");
//       auto model = build.GetStatic<std::optional<std::string>>("MODEL");
//   } catch (const Java::JavaException& error) {
//       Engine::Debug::LogException(error);
//   }

#include <stdexcept>
#include <string>

namespace Java {

class JavaException : public std::runtime_error {
public:
    explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Java
