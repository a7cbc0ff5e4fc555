#pragma once

// The loader's one exception type: a module that does not load, a call with the wrong arguments,
// or an error the module reported from inside a method. What() is the text the launcher logs.

#include <stdexcept>
#include <string>

namespace HotUpdate {

enum class HotUpdateError {
    BadImage,          // the bytes are not a loadable module
    MissingEntry,      // the module loads but exports no usable table
    ArgumentMismatch,  // the arguments do not fit the method's parameters
    TargetInvocation,  // the method itself failed
};

class HotUpdateException : public std::runtime_error {
public:
    HotUpdateException(HotUpdateError error, const std::string& message)
        : std::runtime_error(message), error_(error) {}

    HotUpdateError Error() const { return error_; }

private:
    HotUpdateError error_;
};

}  // namespace HotUpdate
