#pragma once

// One supplementary metadata image, the unit a block of "tp1.bin" carries: the metadata of one
// ahead-of-time compiled assembly. Its form, all integers little-endian:
//
//   "HUMD"             4 bytes, the magic
//   format version     2 bytes, 1
//   name length        2 bytes, 1 or more
//   name               the assembly's simple name, UTF-8 without NUL or control characters
//   payload length     4 bytes
//   payload            the metadata itself, opaque to the loader
//
// and nothing after the payload.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HotUpdate {

enum class LoadImageErrorCode {
    OK = 0,
    BAD_IMAGE_FORMAT = 1,
    UNSUPPORTED_VERSION = 2,
    HOMOLOGOUS_ASSEMBLY_HAS_LOADED = 3,
    INVALID_HOMOLOGOUS_MODE = 4,
};

class MetadataImage {
public:
    static constexpr uint16_t kFormatVersion = 1;

    // The image of that assembly name and payload.
    static std::vector<uint8_t> Write(std::string_view assemblyName, std::span<const uint8_t> payload);
    // The form check: OK with the image, or the first fault found.
    static LoadImageErrorCode Read(std::span<const uint8_t> bytes, MetadataImage* image);

    const std::string& AssemblyName() const { return assemblyName_; }
    const std::vector<uint8_t>& Payload() const { return payload_; }

private:
    std::string assemblyName_;
    std::vector<uint8_t> payload_;
};

}  // namespace HotUpdate
