#pragma once

// The scrambler of the game module "eg1.bin": selected bytes XORed with a one-byte key. The same
// call scrambles (in the build step) and unscrambles (in the launcher), XOR being its own inverse.
//
// Positions are judged by the first of four windows that holds them: in the head window every
// position is selected, in each of the other three only those whose index modulo the window's
// modulus equals its remainder. A selected position up to the key boundary takes the head key,
// one beyond it the other key. Positions outside the windows are left alone, and the walk stops
// at the end of the last window.
//
// The parameters are settings with fixed defaults; the launcher and the build step both use
// ScramblerSettings{} unless a deployment sets its own, and they must agree.

#include <cstddef>
#include <cstdint>
#include <span>

namespace HotUpdate {

struct ScramblerWindow {
    // Positions [begin, end).
    size_t begin;
    size_t end;
    size_t modulus;
    size_t remainder;
};

struct ScramblerSettings {
    uint8_t headKey = 0x5d;
    uint8_t key = 0xa7;
    // Positions up to and including this index take the head key.
    size_t keyBoundary = 4095;
    // The head window: every position in [0, headEnd) is selected.
    size_t headEnd = 64;
    ScramblerWindow windows[3] = {{64, 1024, 3, 1}, {1024, 8192, 7, 2}, {8192, 65536, 13, 5}};
};

class GameDllScrambler {
public:
    // Throws std::invalid_argument when the windows are not in order, one after the other, or a
    // modulus is 0 or not above its remainder.
    explicit GameDllScrambler(const ScramblerSettings& settings = ScramblerSettings{});

    // Scrambles or unscrambles in place.
    void Apply(std::span<uint8_t> bytes) const;
    // Whether the byte at this index is changed, and with which key.
    bool IsSelected(size_t index) const;
    uint8_t KeyAt(size_t index) const;

private:
    ScramblerSettings settings_;
};

}  // namespace HotUpdate
