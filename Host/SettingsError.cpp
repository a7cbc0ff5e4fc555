/*
 * Builds the exception's one-line text: the path and setting name pass through LogText::Escape,
 * but the problem text goes in as given, so callers must supply it ready to print.
 */
#include "Host/SettingsError.h"

#include <fmt/format.h>

#include "Platform/Engine/LogText.h"

namespace Host {

SettingsError::SettingsError(const std::filesystem::path& file, std::string_view setting,
                             std::string_view problem)
    : std::runtime_error(fmt::format("launcher-host: {}: \"{}\" {}", Engine::LogText::Escape(file.string()),
                                     Engine::LogText::Escape(setting), problem)) {}

SettingsError::SettingsError(const std::filesystem::path& file, std::string_view problem)
    : std::runtime_error(
          fmt::format("launcher-host: {}: {}", Engine::LogText::Escape(file.string()), problem)) {}

}  // namespace Host
