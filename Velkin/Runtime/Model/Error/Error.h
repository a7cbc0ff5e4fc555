#pragma once

// The SDK's error: a code (one of ErrorCode, or whatever text the Java side sent), a message
// and a detail message, each possibly absent. It is an exception; what() is the message ("" when
// absent), so a generic handler prints it. Result<T>::Data raises it for a failure.
//
//   Velkin::Error error = Velkin::Error::CreateFromJson(R"({"error":"USER_CANCELLED"})");
//   error.Code();      // "USER_CANCELLED"
//   error.Message();   // absent

#include <exception>
#include <optional>
#include <string>

namespace Velkin {

class Error : public std::exception {
public:
    Error(std::optional<std::string> error, std::optional<std::string> message,
          std::optional<std::string> detailMessage);

    const std::optional<std::string>& Code() const { return code_; }
    const std::optional<std::string>& Message() const { return message_; }
    const std::optional<std::string>& DetailMessage() const { return detailMessage_; }

    const char* what() const noexcept override;

    // Reads a failure reply's JSON. Raises SerializationException for a text that cannot be
    // read, and also for one that holds no record at all ("", white space only, "null"), so
    // that a caller never builds an error out of nothing.
    static Error CreateFromJson(const std::optional<std::string>& json);

private:
    std::optional<std::string> code_;
    std::optional<std::string> message_;
    std::optional<std::string> detailMessage_;
};

}  // namespace Velkin
