#include "Platform/Engine/PlayerGuard.h"

#include <fmt/format.h>

namespace Engine {

void LogEscapedException(std::string_view where, std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        Debug::LogException(fmt::format("{}: {}", where, e.what()));
    } catch (...) {
        Debug::LogException(fmt::format("{}: unknown exception", where));
    }
}

}  // namespace Engine
