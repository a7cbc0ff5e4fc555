/*
 * Builds and parses the byte form of one metadata image. Write and Read share the little-endian
 * helpers and the name rule, so an image that Write produces passes Read. Read checks each size
 * before it touches the bytes behind it and fills the caller's object only at the end.
 */
#include "Platform/HotUpdate/MetadataImage.h"

#include <cstring>
#include <stdexcept>

namespace HotUpdate {

namespace {

constexpr char kMagic[4] = {'H', 'U', 'M', 'D'};
constexpr size_t kHeaderSize = 4 + 2 + 2;

// Does no bounds check, so callers first make sure that width bytes exist at pos. The width may be
// at most 4; the bytes 02 01 give 0x0102, or 258.
uint32_t ReadLittle(std::span<const uint8_t> bytes, size_t pos, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    return value;
}

void WriteLittle(std::vector<uint8_t>& out, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The cast to unsigned keeps UTF-8 bytes from 0x80 up from turning negative and failing the
// control character test. Whether the bytes form valid UTF-8 is not tested.
bool PlainName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> MetadataImage::Write(std::string_view assemblyName, std::span<const uint8_t> payload) {
    // These limits let the casts below narrow the sizes to 2 and 4 bytes without losing bits.
    if (!PlainName(assemblyName) || assemblyName.size() > 0xffff || payload.size() > 0xffffffffu) {
        throw std::invalid_argument("metadata image: the name must be 1 to 65535 plain characters");
    }
    std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    WriteLittle(out, kFormatVersion, 2);
    WriteLittle(out, static_cast<uint32_t>(assemblyName.size()), 2);
    out.insert(out.end(), assemblyName.begin(), assemblyName.end());
    WriteLittle(out, static_cast<uint32_t>(payload.size()), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

LoadImageErrorCode MetadataImage::Read(std::span<const uint8_t> bytes, MetadataImage* image) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    }
    if (ReadLittle(bytes, 4, 2) != kFormatVersion) return LoadImageErrorCode::UNSUPPORTED_VERSION;
    const size_t nameLength = ReadLittle(bytes, 6, 2);
    // All sizes are compared against what is left, so no sum can overflow.
    size_t pos = kHeaderSize;
    if (bytes.size() - pos < nameLength) return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    const std::string_view name(reinterpret_cast<const char*>(bytes.data() + pos), nameLength);
    if (!PlainName(name)) return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    pos += nameLength;
    if (bytes.size() - pos < 4) return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    const size_t payloadLength = ReadLittle(bytes, pos, 4);
    pos += 4;
    // Inequality rejects a cut payload and trailing bytes alike. A 3-byte name and a 5-byte
    // payload need exactly 8 + 3 + 4 + 5 = 20 bytes.
    if (bytes.size() - pos != payloadLength) return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    // A null image asks for the form check alone; on a failure the caller's image is untouched.
    if (image != nullptr) {
        image->assemblyName_ = std::string(name);
        image->payload_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    }
    return LoadImageErrorCode::OK;
}

}  // namespace HotUpdate
