#pragma once

// One resource update as the launcher carries it out: the package that leads from the device's
// version to the newest one, where it comes from and where it is written.

#include <string>

struct UpdateJob {
    // The newest resource version, which the package must bring the device to.
    int version = 0;
    // The package as the version list names it (a plain file name) and its listed size.
    std::string packageName;
    int packageSize = 0;
    // "{update URL}/{version}/{name}", the name percent-encoded as one path segment.
    std::string url;
    // The package file in the download folder.
    std::string path;
};
