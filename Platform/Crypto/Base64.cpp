#include "Platform/Crypto/Base64.h"

#include <array>

#include "Platform/Crypto/Bytes.h"

// Written by hand rather than over EVP_DecodeBlock, which keeps padding bytes in its length
// and accepts input that is not valid Base64.

namespace Crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kInvalid = -1;
constexpr int8_t kWhiteSpace = -2;
constexpr int8_t kPad = -3;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(kInvalid);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    table[' '] = table['\t'] = table['\r'] = table['\n'] = kWhiteSpace;
    table['='] = kPad;
    return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text.push_back(kAlphabet[(group >> 18) & 0x3f]);
        text.push_back(kAlphabet[(group >> 12) & 0x3f]);
        text.push_back(kAlphabet[(group >> 6) & 0x3f]);
        text.push_back(kAlphabet[group & 0x3f]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        text.push_back(kAlphabet[(group >> 18) & 0x3f]);
        text.push_back(kAlphabet[(group >> 12) & 0x3f]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=');
        text.push_back('=');
    }
    return text;
}

std::string Base64::Encode(std::string_view text) { return Encode(AsBytes(text)); }

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int inGroup = 0;  // characters of the current group of four seen so far, padding included
    int padding = 0;  // "=" seen; once one is seen only "=" and white space may follow
    for (const char c : text) {
        const int8_t value = kDecode[static_cast<uint8_t>(c)];
        if (value == kWhiteSpace) continue;
        if (value == kInvalid) return std::nullopt;
        if (value == kPad) {
            // Padding fills the last one or two places of a group that holds at least two data
            // characters; nothing may come after that group.
            if (inGroup < 2) return std::nullopt;
            ++padding;
        } else {
            if (padding > 0) return std::nullopt;
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        if (++inGroup == 4) {
            if (padding == 0) {
                bytes.push_back(static_cast<uint8_t>(group >> 16));
                bytes.push_back(static_cast<uint8_t>(group >> 8));
                bytes.push_back(static_cast<uint8_t>(group));
            } else if (padding == 1) {
                group <<= 6;
                bytes.push_back(static_cast<uint8_t>(group >> 16));
                bytes.push_back(static_cast<uint8_t>(group >> 8));
            } else {
                group <<= 12;
                bytes.push_back(static_cast<uint8_t>(group >> 16));
            }
            group = 0;
            inGroup = 0;
        }
    }
    if (inGroup != 0) return std::nullopt;
    return bytes;
}

}  // namespace Crypto
