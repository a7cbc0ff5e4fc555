#pragma once

// Runs a callback on behalf of the player: an exception that escapes it, of any type, is written
// to the engine log at exception level and goes no further, so no callback can end the frame or
// the process. The line names where it happened:
//
//   "Update: <what()>"                  for a standard exception,
//   "Update: unknown exception"         for anything else thrown (`throw 42;`).
//
// `where` is text, or a function returning the text when that costs formatting: it is then
// called only when something was thrown.
//
//   Engine::CallGuarded("Update", [component] { component->Update(); });
//   Engine::CallGuarded([&] { return fmt::format("Message {}", name); }, handler);

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Engine/Debug.h"

namespace Engine {

// Never throws: when even the log line cannot be written, the exception is dropped.
void LogEscapedException(std::string_view where, std::exception_ptr exception) noexcept;

// True when the callback returned normally.
template <class Where, class F>
bool CallGuarded(Where&& where, F&& callback) {
    try {
        std::forward<F>(callback)();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<Where&>) {
            try {
                LogEscapedException(where(), std::current_exception());
            } catch (...) {
                LogEscapedException("Formatting an exception's location", std::current_exception());
            }
        } else {
            LogEscapedException(where, std::current_exception());
        }
        return false;
    }
}

}  // namespace Engine
