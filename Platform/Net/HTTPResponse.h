#pragma once

// The answer to an HTTPRequest: status, reason phrase, headers and, unless the body was
// streamed, the body bytes. A response exists whenever the server answered with a status line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Net {

class HTTPResponse {
public:
    int StatusCode() const { return statusCode_; }
    // The reason phrase of the status line ("OK", "Not Found"); empty when the server sent none.
    const std::string& Message() const { return message_; }
    // 2xx, or 304 (the cached copy is still good).
    bool IsSuccess() const { return (statusCode_ >= 200 && statusCode_ < 300) || statusCode_ == 304; }
    // The body; empty when it was handed out in fragments.
    const std::vector<uint8_t>& Data() const { return data_; }
    std::string DataAsText() const { return std::string(data_.begin(), data_.end()); }
    // The first value of the header, the name compared without regard to case.
    std::optional<std::string> GetFirstHeaderValue(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }

private:
    friend class HTTPRequest;
    int statusCode_ = 0;
    std::string message_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<uint8_t> data_;
};

}  // namespace Net
