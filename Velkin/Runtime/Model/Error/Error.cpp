/*
 * Builds the SDK's exception from its three optional texts or from a failure reply's JSON, which
 * is read into an ErrorRecord first and then moved into the Error.
 */
#include "Velkin/Runtime/Model/Error/Error.h"

#include "Velkin/Runtime/Model/Error/ErrorRecord.h"
#include "Velkin/Runtime/Model/SerializationException.h"

namespace Velkin {

Error::Error(std::optional<std::string> error, std::optional<std::string> message,
             std::optional<std::string> detailMessage)
    : code_(std::move(error)), message_(std::move(message)), detailMessage_(std::move(detailMessage)) {}

// The pointer refers to this object's own message, so it must not be used after the Error is gone.
const char* Error::what() const noexcept { return message_ ? message_->c_str() : ""; }

Error Error::CreateFromJson(const std::optional<std::string>& json) {
    std::optional<ErrorRecord> record = Serializable::FromJson<ErrorRecord>(json);
    if (!record) {
        throw SerializationException("The text holds no JSON value to read an error from.", json,
                                     std::string(ErrorRecord::kClassName));
    }
    return Error(std::move(record->error), std::move(record->message), std::move(record->detailMessage));
}

}  // namespace Velkin
