/*
 * Builds the exception from its message and the optional endpoints of the conversion, moving those
 * strings in, and renders it as multi-line text on request.
 */
#include "Velkin/Runtime/Model/SerializationException.h"

#include "Velkin/Runtime/Model/SecretMask.h"

namespace Velkin {

// Leaves inner_ a null exception_ptr, so InnerException() tests false for exceptions built here;
// Serializable::FromJson throws through this overload.
SerializationException::SerializationException(const std::string& message, std::optional<std::string> source,
                                               std::optional<std::string> destination)
    : std::runtime_error(message), source_(std::move(source)), destination_(std::move(destination)) {}

SerializationException::SerializationException(const std::string& message, std::optional<std::string> source,
                                               std::optional<std::string> destination,
                                               std::exception_ptr innerException)
    : std::runtime_error(message),
      source_(std::move(source)),
      destination_(std::move(destination)),
      inner_(std::move(innerException)) {}

std::string SerializationException::ToString() const {
    std::string text = "SerializationException: ";
    text += what();
    text += "\nSource: ";
    // The source of a failed read is a text that could not be read: masked as such.
    if (source_) text += Core::SecretMask::MaskUnreadable(*source_);
    text += "\nDestination Type: ";
    // An absent destination still leaves its label behind, so a message "bad" with neither
    // endpoint gives "SerializationException: bad", "Source: " and "Destination Type: " on three
    // lines.
    if (destination_) text += *destination_;
    text += "\n";
    text += stackTrace_;
    return text;
}

}  // namespace Velkin
