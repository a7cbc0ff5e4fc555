// Base64 decoding of outside text. A text that decodes encodes back to a text that decodes to
// the same bytes, and any bytes survive an encode and decode unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);
    const std::optional<std::vector<uint8_t>> decoded = Crypto::Base64::Decode(text);
    if (decoded) {
        const std::string again = Crypto::Base64::Encode(*decoded);
        Fuzz::Check(again.size() == (decoded->size() + 2) / 3 * 4, "an encoding of the wrong length");
        Fuzz::Check(Crypto::Base64::Decode(again) == decoded, "decoded bytes do not survive an encode");
        Fuzz::Check(again.size() <= text.size(), "a decoded text encodes longer than it was");
    }
    const std::vector<uint8_t> bytes(data, data + size);
    Fuzz::Check(Crypto::Base64::Decode(Crypto::Base64::Encode(bytes)) == bytes,
                "bytes do not survive Base64");
    return 0;
}
