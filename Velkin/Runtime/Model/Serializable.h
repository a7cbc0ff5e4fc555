#pragma once

// Base of every record that crosses the boundary to the SDK's Java side. A record's JSON form
// and the reading rules are those of Model/RecordJson.h; concrete records derive through
// SerializableRecord, which supplies ToJson and ClassName from the record's member list.
//
//   Velkin::PurchaseOptions options;
//   options.orderToken = "t-1";
//   std::string json = options.ToJson();   // {"orderToken":"t-1","productDescription":null}
//   std::optional<Velkin::LoginResult> login = Velkin::Serializable::FromJson<Velkin::LoginResult>(reply);
//
// Failures: ToJson raises SerializationException (Source = class name, Destination = "json")
// when the record holds text that is not valid UTF-8; FromJson raises SerializationException
// (Source = the text, Destination = the class name) for an absent text, text that is not JSON,
// text after the value, or a value of the wrong kind. "", white space only and "null" read as
// an absent record (nullopt), which is not a failure.

#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/RecordJson.h"
#include "Velkin/Runtime/Model/SerializationException.h"

namespace Velkin {

class Serializable {
public:
    virtual ~Serializable() = default;

    virtual std::string ToJson() const = 0;
    // The simple class name: "LoginResult", "LinkShareOptions".
    virtual std::string_view ClassName() const = 0;

    template <Core::JsonRecord T>
    static std::optional<T> FromJson(const std::optional<std::string>& json);

protected:
    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable(Serializable&&) = default;
    Serializable& operator=(const Serializable&) = default;
    Serializable& operator=(Serializable&&) = default;
};

template <Core::JsonRecord T>
std::optional<T> Serializable::FromJson(const std::optional<std::string>& json) {
    try {
        return Core::RecordJson::ReadText<T>(json);
    } catch (const Core::JsonReaderException& error) {
        throw SerializationException(error.what(), json, std::string(T::kClassName));
    } catch (const nlohmann::json::exception& error) {
        throw SerializationException(Core::RecordJson::ReaderError(error).what(), json,
                                     std::string(T::kClassName));
    }
}

}  // namespace Velkin
