#pragma once

// The launcher's host URLs, as settings of the deployment: the configuration document's two URL
// templates and the base of every resource URL. The host names are the deployment's; the paths
// and placeholders are fixed:
//   ConfUrl          ".../clientCfg/{0}"       {0} = platform code
//   ConfChannelUrl   ".../clientCfg/{0}{1}"    {1} = channel name, directly behind the code
//   UpdateUrl        ".../Res"                 no trailing slash
// The defaults name hosts that never resolve, so an unconfigured build fails visibly instead of
// asking some real host. The host (and tests) set their own before the launcher starts.
//
//   LauncherUrls::Set("https://cfg.test/clientCfg/{0}", "https://cfg.test/clientCfg/{0}{1}",
//                     "https://cdn.test/Res");
//
// Main thread.

#include <string>

class LauncherUrls {
public:
    static constexpr const char* kDefaultConfUrl = "https://conf.example.invalid/clientCfg/{0}";
    static constexpr const char* kDefaultConfChannelUrl = "https://conf.example.invalid/clientCfg/{0}{1}";
    static constexpr const char* kDefaultUpdateUrl = "https://res.example.invalid/Res";

    LauncherUrls() = delete;

    static const std::string& ConfUrl();
    static const std::string& ConfChannelUrl();
    static const std::string& UpdateUrl();
    static void Set(std::string confUrl, std::string confChannelUrl, std::string updateUrl);

    // Back to the defaults.
    static void ResetForTests();
};
