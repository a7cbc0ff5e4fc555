#pragma once

// Reads the host's settings file (its form is in HostSettings.h) into HostSettings. Relative
// paths are taken from the file's own folder; the persistent-data folder is created when it is
// missing, every other folder and the CA bundle must exist. The first setting that is missing or
// malformed raises SettingsError with the one line the host prints:
//
//   try {
//       Host::HostSettings settings = Host::HostSettingsReader::Read("settings.json");
//   } catch (const Host::SettingsError& e) {
//       std::fputs(e.what(), stderr);   // launcher-host: settings.json: "caBundle" must be a string
//   }
//
// The time zone is checked where it is applied (HostSetup), against the zone database. The reader
// never quotes a value of the file in its messages. A folder given as the file, a missing file
// and an unreadable one each say so, with the system's reason. A member the reader does not know
// (a misspelt key) is not an error, but the reader names every such member in one warning line:
//
//   launcher-host: settings.json: unknown settings, ignored: "app.plaform", "urls.cfg"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Host/HostSettings.h"

namespace Host {

class HostSettingsReader {
public:
    HostSettingsReader() = delete;

    // Reads and checks the file. Throws SettingsError. `warning`, when given, receives the
    // unknown-members line (or stays empty).
    static HostSettings Read(const std::filesystem::path& file, std::optional<std::string>* warning = nullptr);
    // Checks the text as if it had been read from `file`: paths are taken from that file's
    // folder and checked on disk. With `makeFolders` false a missing persistent-data folder is
    // an error rather than made (for checks of texts that are not the user's). Throws
    // SettingsError.
    static HostSettings Parse(std::string_view text, const std::filesystem::path& file,
                              bool makeFolders = true, std::optional<std::string>* warning = nullptr);
};

}  // namespace Host
