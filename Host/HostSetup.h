#pragma once

// Hands the host's settings to the parts of the system that keep them: the application facts,
// the configuration and content hosts, the network clients' CA bundle, the string cipher's key
// and IV, the package-signing key and the game module's scrambler, the time zone and the
// culture. Runs once, on the main thread, before the engine boots.
//
//   Host::HostSetup::Apply(settings);   // throws SettingsError for a zone the system lacks

namespace Host {

struct HostSettings;

class HostSetup {
public:
    HostSetup() = delete;

    // `file` is the settings file, named in the error of a setting that cannot be applied.
    static void Apply(const HostSettings& settings, const char* file);
};

}  // namespace Host
