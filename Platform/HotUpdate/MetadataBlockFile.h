#pragma once

// "tp1.bin": a plain run of blocks from the first byte to the end, with no header, count or
// trailer. A block is a 4-byte unsigned little-endian length followed by that many bytes (0 is
// allowed); each block is one metadata image.
//
// Reading stops at the end of the file or at the first block that does not fit; the blocks read
// before a stop stay valid, and the stop says where and why, so the launcher can log it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace HotUpdate {

class MetadataBlockFile {
public:
    enum class StopReason {
        // Fewer than 4 bytes were left where a length was due.
        ShortLength,
        // The block is longer than the rest of the file.
        BlockPastEnd,
    };

    struct Stop {
        StopReason reason;
        // ShortLength: where the length was due. BlockPastEnd: the position just after the length.
        uint64_t position;
        uint64_t fileSize;
        // The block length read (BlockPastEnd only).
        uint32_t blockLength;
        friend bool operator==(const Stop&, const Stop&) = default;
    };

    struct Contents {
        // Views into the bytes that were read.
        std::vector<std::span<const uint8_t>> blocks;
        std::optional<Stop> stop;
    };

    // The launcher's walk: the length test runs before the first block too, so an empty file
    // stops at once with ShortLength at 0.
    static Contents Read(std::span<const uint8_t> bytes);
    // The file of these blocks. Throws std::length_error for a block of 4 GiB or more.
    static std::vector<uint8_t> Write(const std::vector<std::vector<uint8_t>>& blocks);
};

}  // namespace HotUpdate
