#pragma once

// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
//
//   std::string text = Crypto::Base64::Encode(bytes);          // "Zm9vYg==" for "foob"
//   std::optional<std::vector<uint8_t>> bytes = Crypto::Base64::Decode(text);
//   if (!bytes) { not Base64 }
//
// Decode is strict about everything except white space: it skips space, tab, CR and LF
// anywhere, and rejects (returns std::nullopt for) any other character outside the alphabet,
// the URL-safe "-" and "_" included; a length after white space is removed that is not a
// multiple of 4; padding anywhere but at the end of the last group of four; and more than two
// "=" or a group with one data character ("A==="). Empty input (or only white space) decodes to
// no bytes. Like most decoders, it ignores the unused low bits of the last data character
// ("Zh==" decodes as "Zg==" does), so two texts may decode to the same bytes.
//
// Pure functions: safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Crypto {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view text);

    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace Crypto
