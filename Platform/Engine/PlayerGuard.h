#pragma once

// Runs a callback on behalf of the player: an exception that escapes it is written to the engine
// log at exception level and goes no further, so no callback can end the frame or the process.

#include <exception>
#include <string_view>
#include <utility>

#include "Platform/Engine/Debug.h"

namespace Engine {

void LogEscapedException(std::string_view where, std::exception_ptr exception);

template <class F>
void CallGuarded(std::string_view where, F&& callback) {
    try {
        std::forward<F>(callback)();
    } catch (...) {
        LogEscapedException(where, std::current_exception());
    }
}

}  // namespace Engine
