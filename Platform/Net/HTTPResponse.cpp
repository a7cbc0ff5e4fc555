/*
 * Scans the headers in stored order; names match only at equal length, and the unsigned char casts
 * keep bytes above 0x7f valid as arguments to std::tolower.
 */
#include "Platform/Net/HTTPResponse.h"

#include <algorithm>
#include <cctype>

namespace Net {

std::optional<std::string> HTTPResponse::GetFirstHeaderValue(std::string_view name) const {
    for (const auto& [key, value] : headers_) {
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    return std::nullopt;
}

}  // namespace Net
