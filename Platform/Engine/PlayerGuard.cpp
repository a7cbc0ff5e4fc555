#include "Platform/Engine/PlayerGuard.h"

#include <fmt/format.h>

#include "Platform/Engine/LogText.h"

namespace Engine {

void LogEscapedException(std::string_view where, std::exception_ptr exception) noexcept {
    try {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            // An exception's text may carry outside text (a Java message, a reply): escaped.
            Debug::LogException(fmt::format("{}: {}", where, LogText::Escape(e.what())));
        } catch (...) {
            Debug::LogException(fmt::format("{}: unknown exception", where));
        }
    } catch (...) {
        // The log line itself could not be made (out of memory, a failing sink): nothing is
        // left that could report it, and the frame must go on.
    }
}

}  // namespace Engine
