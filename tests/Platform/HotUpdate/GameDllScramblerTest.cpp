/*
 * Checks an in-place byte transform that is its own inverse: applying it twice gives the input
 * back. Which positions change, and with which key, depends only on the index and the settings, so
 * a buffer of zeros makes the pattern readable. Settings are checked in the constructor, which
 * throws before a scrambler with unusable windows can exist.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "Platform/HotUpdate/GameDllScrambler.h"

namespace {

using HotUpdate::GameDllScrambler;
using HotUpdate::ScramblerSettings;

// The values wrap after 255, so index 256 holds 0 again.
std::vector<uint8_t> Counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(GameDllScramblerTest, RoundTripRestoresEveryLength) {
    const GameDllScrambler scrambler;
    // Shorter than the head, inside each window, and past the last one.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{700}, size_t{5000}, size_t{70000}}) {
        const std::vector<uint8_t> original = Counting(size);
        std::vector<uint8_t> bytes = original;
        scrambler.Apply(bytes);
        // An empty buffer has nothing to change. Any other size includes index 0, which lies in
        // the head and is changed.
        if (size > 0) {
            EXPECT_NE(bytes, original) << size;
        }
        scrambler.Apply(bytes);
        EXPECT_EQ(bytes, original) << size;
    }
}

struct PositionCase {
    size_t index;
    bool selected;
    uint8_t key;
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << "index " << c.index; }
};

class GameDllScramblerPositionTest : public testing::TestWithParam<PositionCase> {};

// Each case probes one index of a buffer that reaches past the last window. Index 4097 is selected
// because 4097 % 7 is 2, and it takes 0xa7 because it lies beyond 4095. Index 8192 has already
// left that window, and 8192 % 13 is 2, not 5, so it stays as it was.
TEST_P(GameDllScramblerPositionTest, ChangesExactlyTheSelectedPositionWithItsKey) {
    const PositionCase c = GetParam();
    std::vector<uint8_t> bytes(70000, 0);
    GameDllScrambler().Apply(bytes);
    // On a zero byte a changed position shows the key itself, and an untouched one stays 0.
    EXPECT_EQ(bytes[c.index], c.selected ? c.key : 0) << "index " << c.index;
}

// The default settings: head [0, 64), then i % 3 == 1 up to 1024, i % 7 == 2 up to 8192, i % 13 == 5
// up to 65536; head key 0x5d up to index 4095, 0xa7 beyond.
INSTANTIATE_TEST_SUITE_P(Defaults, GameDllScramblerPositionTest,
                         testing::Values(PositionCase{0, true, 0x5d}, PositionCase{63, true, 0x5d},
                                         PositionCase{64, true, 0x5d}, PositionCase{65, false, 0},
                                         PositionCase{1023, false, 0}, PositionCase{1024, true, 0x5d},
                                         PositionCase{1025, false, 0}, PositionCase{4090, true, 0x5d},
                                         PositionCase{4095, false, 0}, PositionCase{4097, true, 0xa7},
                                         PositionCase{8192, false, 0}, PositionCase{8195, true, 0xa7},
                                         PositionCase{65525, true, 0xa7}, PositionCase{65535, false, 0},
                                         PositionCase{65536, false, 0}, PositionCase{69999, false, 0}));

TEST(GameDllScramblerTest, KeyBoundaryIndexItselfTakesTheHeadKey) {
    ScramblerSettings settings;
    settings.keyBoundary = 67;
    const GameDllScrambler scrambler(settings);
    EXPECT_EQ(scrambler.KeyAt(67), settings.headKey);
    // KeyAt answers for an index whether or not it is selected: 68 % 3 is 2, so Apply would skip
    // it.
    EXPECT_EQ(scrambler.KeyAt(68), settings.key);
}

TEST(GameDllScramblerTest, RefusesWindowsOutOfOrderOrWithoutAModulus) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*change)(ScramblerSettings&);
        const char* message;
    };
    // Each change breaks one default: 10 lies inside the 64-byte head, and 1000 is below the
    // second window's begin of 1024. A modulus of 0 would mean dividing by zero, and i % 3 can
    // never be 3.
    const Case cases[] = {
        {"overlaps the head", [](ScramblerSettings& s) { s.windows[0].begin = 10; },
         "scrambler: the windows must follow one another in order"},
        {"ends before it begins", [](ScramblerSettings& s) { s.windows[1].end = 1000; },
         "scrambler: the windows must follow one another in order"},
        {"modulus 0", [](ScramblerSettings& s) { s.windows[2].modulus = 0; },
         "scrambler: a window's modulus must be above its remainder"},
        {"remainder not below modulus", [](ScramblerSettings& s) { s.windows[0].remainder = 3; },
         "scrambler: a window's modulus must be above its remainder"},
    };
    for (const Case& c : cases) {
        ScramblerSettings settings;
        c.change(settings);
        try {
            GameDllScrambler scrambler(settings);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

}  // namespace
