#pragma once

// Helpers shared by the crypto tests: known answers are written as hexadecimal text.

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace CryptoTest {

inline std::vector<uint8_t> FromHex(std::string_view hex) {
    auto nibble = [](char c) -> uint8_t {
        if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
        throw std::invalid_argument("not a lower-case hex digit");
    };
    if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return bytes;
}

// Deterministic filler that does not repeat with any short period, for streaming tests.
inline std::vector<uint8_t> PseudoRandomBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x12345678u;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

}  // namespace CryptoTest
