#include "Platform/Engine/PlayerGuard.h"

#include <fmt/format.h>

namespace Engine {

void LogEscapedException(std::string_view where, std::exception_ptr exception) noexcept {
    try {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            Debug::LogException(fmt::format("{}: {}", where, e.what()));
        } catch (...) {
            Debug::LogException(fmt::format("{}: unknown exception", where));
        }
    } catch (...) {
        // The log line itself could not be made (out of memory, a failing sink): nothing is
        // left that could report it, and the frame must go on.
    }
}

}  // namespace Engine
