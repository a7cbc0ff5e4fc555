/*
 * Validates the window layout once in the constructor, so the later steps can rely on ordered,
 * disjoint windows without testing them again. Apply walks the buffer in place, asks IsSelected
 * about each index and takes the key from KeyAt.
 */
#include "Platform/HotUpdate/GameDllScrambler.h"

#include <algorithm>
#include <stdexcept>

namespace HotUpdate {

GameDllScrambler::GameDllScrambler(const ScramblerSettings& settings) : settings_(settings) {
    size_t previousEnd = settings.headEnd;
    for (const ScramblerWindow& window : settings.windows) {
        if (window.begin < previousEnd || window.end < window.begin) {
            throw std::invalid_argument("scrambler: the windows must follow one another in order");
        }
        if (window.modulus == 0 || window.remainder >= window.modulus) {
            throw std::invalid_argument("scrambler: a window's modulus must be above its remainder");
        }
        previousEnd = window.end;
    }
}

bool GameDllScrambler::IsSelected(size_t index) const {
    if (index < settings_.headEnd) return true;
    for (const ScramblerWindow& window : settings_.windows) {
        // The first window holding the index decides, even when its answer is no: 64 % 3 is 1 and
        // selected, 65 % 3 is 2 and left alone.
        if (index >= window.begin && index < window.end) return index % window.modulus == window.remainder;
    }
    return false;
}

uint8_t GameDllScrambler::KeyAt(size_t index) const {
    return index <= settings_.keyBoundary ? settings_.headKey : settings_.key;
}

void GameDllScrambler::Apply(std::span<uint8_t> bytes) const {
    // The ordering check makes the third window's end the highest selectable position.
    const size_t last = std::min(bytes.size(), settings_.windows[2].end);
    for (size_t i = 0; i < last; ++i) {
        if (IsSelected(i)) bytes[i] ^= KeyAt(i);
    }
}

}  // namespace HotUpdate
