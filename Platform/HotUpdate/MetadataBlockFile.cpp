/*
 * Converts between a flat byte file and its list of length-prefixed blocks. Read hands out views
 * into the caller's bytes, which must outlive the returned contents, while Write builds a new
 * buffer.
 */
#include "Platform/HotUpdate/MetadataBlockFile.h"

#include <stdexcept>

namespace HotUpdate {

MetadataBlockFile::Contents MetadataBlockFile::Read(std::span<const uint8_t> bytes) {
    Contents contents;
    const uint64_t size = bytes.size();
    uint64_t pos = 0;
    do {
        // The position never passes the size, so this subtraction cannot wrap.
        if (size - pos < 4) {
            contents.stop = Stop{StopReason::ShortLength, pos, size, 0};
            break;
        }
        const uint32_t length =
            static_cast<uint32_t>(bytes[pos]) | static_cast<uint32_t>(bytes[pos + 1]) << 8 |
            static_cast<uint32_t>(bytes[pos + 2]) << 16 | static_cast<uint32_t>(bytes[pos + 3]) << 24;
        pos += 4;
        // Compared against what is left, so a length near 4 GiB cannot wrap the sum.
        if (size - pos < length) {
            contents.stop = Stop{StopReason::BlockPastEnd, pos, size, length};
            break;
        }
        // A zero length adds an empty view, and the walk still advances by the 4 length bytes.
        // With a length of 2 at position 0, the next length is due at 6; a 6-byte file ends there
        // without a stop.
        contents.blocks.push_back(bytes.subspan(pos, length));
        pos += length;
    } while (pos < size);
    return contents;
}

std::vector<uint8_t> MetadataBlockFile::Write(const std::vector<std::vector<uint8_t>>& blocks) {
    std::vector<uint8_t> out;
    for (const auto& block : blocks) {
        if (block.size() > 0xffffffffu) throw std::length_error("tp1.bin: a block must stay under 4 GiB");
        const auto length = static_cast<uint32_t>(block.size());
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

}  // namespace HotUpdate
