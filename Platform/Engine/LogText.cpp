/*
 * Copies text byte by byte, spelling control bytes out visibly, so the result can outgrow the
 * reserved size.
 */
#include "Platform/Engine/LogText.h"

namespace Engine {

std::string LogText::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the test for values below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    out += "\\x";
                    // High digit first: byte 0x1b gives \x1b.
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xf];
                } else {
                    out += c;
                }
                break;
        }
    }
    return out;
}

}  // namespace Engine
