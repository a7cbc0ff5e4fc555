#pragma once

// A setting of the host's settings file that is missing or malformed. Its text is the one line
// the host prints on standard error before it exits with status 2:
//
//   launcher-host: settings.json: "app.platform" must be an integer
//
// The text names the setting and what is wrong with it, never the value (the file holds the
// cipher key and the package key).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Host {

class SettingsError : public std::runtime_error {
public:
    // A problem of one setting: `setting` is its dotted path ("app.screen.width").
    SettingsError(const std::filesystem::path& file, std::string_view setting, std::string_view problem);
    // A problem of the file as a whole (unreadable, not JSON).
    SettingsError(const std::filesystem::path& file, std::string_view problem);

    static constexpr int kExitStatus = 2;
};

}  // namespace Host
