#pragma once

// What the fault trials run on, made once per run in its folder: a package-signing key pair
// made at run time, the test CA and server certificate, the app's installation (the demo's
// resources with the built-in resource version 1000, the app's own packed game, edition "1"),
// and two update roads, each with its signed package and the hostile packages served in its
// place:
//   fresh    a new install (no version folder) updating 1000 -> 1001: the newer game module
//            (edition "2"), its metadata, 2.5 MiB of art and a text file
//   upgrade  a device holding the verified 1001 folder updating 1001 -> 1002: the app's own
//            game module again (edition "1"), other art and a changed text file; the 1001 art
//            stays, vouched for by the 1001 manifest; a device that lost its folder on the way
//            finds a package 1000 -> 1002 of the same files in the version list
//   drop     the upgrade road from a 1001 folder whose Update.ver names another app version:
//            the host drops the folder at start and takes the package 1000 -> 1002
//
//   Faults::FaultContent content = Faults::FaultContent::Create(runFolder, paths);
//   const Faults::Road& road = content.roads[0];
//   server.Set(road.PackagePath(), FaultAnswer::Body(road.package));

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Net/TestCertificates.h"

namespace Faults {

struct Road {
    std::string name;
    int from = 0;
    int to = 0;
    std::string packageName;
    std::string package;
    // Packages a hostile or careless server serves in the good one's place, by fault name.
    std::map<std::string, std::string> hostile;
    // The package that leads to `to` from the built-in version, for a device whose version folder
    // was dropped on the way (empty on the fresh road, whose own package starts there).
    std::string fallbackName;
    std::string fallback;
    // The road starts from the `from` folder with an Update.ver of another app version: the
    // folder fails its own check at start and is dropped.
    bool brokenStart = false;
    // The document paths on the server.
    std::string MaxVersionPath(const std::string& appVersion) const;
    std::string ListPath(const std::string& appVersion) const;
    std::string PackagePath(const std::string& appVersion) const;
    std::string FallbackPath(const std::string& appVersion) const;
    // The version list for a package of `size` bytes (and the fallback).
    std::string List(uint64_t size) const;
};

class FaultContent {
public:
    struct Paths {
        std::filesystem::path demo;        // the build's demo folder (resources, settings, content)
        std::filesystem::path game;        // the app's own packed game (edition "1")
        std::filesystem::path updateGame;  // the newer packed game (edition "2")
    };

    static FaultContent Create(const std::filesystem::path& runFolder, const Paths& paths);

    // The host's settings for a persistent-data folder and a server port.
    nlohmann::json Settings(const std::filesystem::path& persistent, int port) const;
    // The edition of the module with this SHA-256; the app's own ("1") for an empty one.
    std::string EditionOf(const std::string& moduleSha256) const;

    std::filesystem::path runFolder;
    TestSupport::TestCertificates certificates;
    std::vector<uint8_t> publicKey;
    std::string publicKeyBase64;
    std::string appVersion;
    std::string channel;
    std::string configPath;
    std::string config;
    std::vector<Road> roads;
    // A file an entry with an absolute name would write; it must never appear.
    std::filesystem::path absoluteEscape;

private:
    nlohmann::json baseSettings_;
    std::map<std::string, std::string> editions_;
};

}  // namespace Faults
