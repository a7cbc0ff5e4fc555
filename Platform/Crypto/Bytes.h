#pragma once

// Views between text and bytes for the crypto calls, which work on bytes. Texts in this system
// are UTF-8, so a text's bytes are its UTF-8 encoding and no conversion happens. The views
// borrow: they are valid only while the viewed text or buffer lives.
//
//   auto cipher = Crypto::Aes::EncryptCbc(Crypto::AsBytes(key), Crypto::AsBytes(iv), plainBytes);
//   std::string text = Crypto::ToString(Crypto::Aes::DecryptCbc(...));

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Crypto {

inline std::span<const uint8_t> AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string ToString(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Crypto
