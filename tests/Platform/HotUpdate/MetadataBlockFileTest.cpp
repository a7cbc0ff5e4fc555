/*
 * Checks a file format in which each block is a four-byte little-endian length followed by that
 * many bytes. Read returns the whole blocks it found and, when the file breaks off, a stop that
 * says why and where. Blocks before the break are kept, so callers must look at both parts of the
 * result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/HotUpdate/MetadataBlockFile.h"

namespace {

using HotUpdate::MetadataBlockFile;
using Reason = MetadataBlockFile::StopReason;
using Stop = MetadataBlockFile::Stop;
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct BlockCase {
    const char* name;
    Bytes file;
    std::vector<Bytes> blocks;
    // Empty when the file ends exactly after a block. A file with no bytes at all still reports a
    // stop.
    std::optional<Stop> stop;
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
};

class MetadataBlockFileReadTest : public testing::TestWithParam<BlockCase> {};

TEST_P(MetadataBlockFileReadTest, ReadsTheBlocksAndStopsWhereTheFileEndsOrBreaks) {
    const BlockCase& c = GetParam();
    const MetadataBlockFile::Contents contents = MetadataBlockFile::Read(c.file);
    std::vector<Bytes> blocks;
    for (const auto block : contents.blocks) blocks.emplace_back(block.begin(), block.end());
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(contents.stop, c.stop);
}

// 13 bytes: 4 + 3 for the first block and 4 + 2 for the second.
const Bytes kTwoBlocks = MetadataBlockFile::Write({{1, 2, 3}, {4, 5}});

// A stop holds the reason, the offset reached, the file size and the length that was read. With
// 10, 0, 0, 0, 7, 7 appended, the length field ends at 13 + 4 = 17 and the file at 19, so 10 bytes
// cannot fit. The 0xffffffff case would pass a check that adds offset and length in 32 bits, since
// 4 + 0xffffffff wraps to 3.
INSTANTIATE_TEST_SUITE_P(
    Table, MetadataBlockFileReadTest,
    testing::Values(
        BlockCase{"empty file stops before the first block", {}, {}, Stop{Reason::ShortLength, 0, 0, 0}},
        BlockCase{"two whole blocks", kTwoBlocks, {{1, 2, 3}, {4, 5}}, std::nullopt},
        BlockCase{"three stray bytes after two blocks",
                  Concat({kTwoBlocks, {9, 9, 9}}),
                  {{1, 2, 3}, {4, 5}},
                  Stop{Reason::ShortLength, 13, 16, 0}},
        BlockCase{"a length past the end keeps the blocks before it",
                  Concat({kTwoBlocks, {10, 0, 0, 0, 7, 7}}),
                  {{1, 2, 3}, {4, 5}},
                  Stop{Reason::BlockPastEnd, 17, 19, 10}},
        BlockCase{"a zero-length block is a block", {0, 0, 0, 0, 1, 0, 0, 0, 8}, {{}, {8}}, std::nullopt},
        BlockCase{"a zero-length block alone", {0, 0, 0, 0}, {{}}, std::nullopt},
        BlockCase{"the largest length does not wrap",
                  {0xff, 0xff, 0xff, 0xff, 1},
                  {},
                  Stop{Reason::BlockPastEnd, 4, 5, 0xffffffffu}},
        BlockCase{"the length is little-endian", {2, 1, 0, 0}, {}, Stop{Reason::BlockPastEnd, 4, 4, 258}}));

TEST(MetadataBlockFileTest, WritesLengthPrefixedBlocksInOrder) {
    EXPECT_EQ(MetadataBlockFile::Write({}), Bytes{});
    EXPECT_EQ(MetadataBlockFile::Write({{}, {0xab}}), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0xab}));
    // 300 is 0x012c, which needs two length bytes and so shows their order.
    const Bytes big(300, 7);
    const Bytes file = MetadataBlockFile::Write({big});
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x2c, 0x01, 0, 0}));
    ASSERT_EQ(MetadataBlockFile::Read(file).blocks.size(), 1u);
    EXPECT_EQ(MetadataBlockFile::Read(file).blocks[0].size(), 300u);
}

}  // namespace
