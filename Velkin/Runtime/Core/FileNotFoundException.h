#pragma once

// Raised when a file or asset that must exist is not there (the SDK settings asset).

#include <stdexcept>
#include <string>

namespace Velkin::Core {

class FileNotFoundException : public std::runtime_error {
public:
    explicit FileNotFoundException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velkin::Core
