#pragma once

// The failure of a record's JSON conversion (Serializable::ToJson, Serializable::FromJson).
// `Source` says where the data came from: the record's class name for a failed write, the JSON
// text for a failed read (absent when the text was). `Destination` says what was being made:
// "json" for a write, the record's class name for a read. what() is the JSON reader's message,
// which never quotes the text read (Model/RecordJson.h).
//
//   try { auto login = Velkin::Serializable::FromJson<Velkin::LoginResult>("[1]"); }
//   catch (const Velkin::SerializationException& e) { e.Source(); /* "[1]" */ e.Destination(); /*
//   "LoginResult" */ }
//
// A read's Source may hold a reply with tokens in it: ToString masks it from its first secret
// key name on (SecretMask::MaskUnreadable in Model/SecretMask.h); Source() itself returns the
// text unchanged.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace Velkin {

class SerializationException : public std::runtime_error {
public:
    SerializationException(const std::string& message, std::optional<std::string> source,
                           std::optional<std::string> destination);
    SerializationException(const std::string& message, std::optional<std::string> source,
                           std::optional<std::string> destination, std::exception_ptr innerException);

    const std::optional<std::string>& Source() const { return source_; }
    void SetSource(std::optional<std::string> source) { source_ = std::move(source); }
    const std::optional<std::string>& Destination() const { return destination_; }
    const std::exception_ptr& InnerException() const { return inner_; }
    // No stack trace is kept at the throw, so this is always empty.
    const std::string& StackTrace() const { return stackTrace_; }

    // "SerializationException: " + message + "\nSource: " + source + "\nDestination Type: " +
    // destination + "\n" + stack trace; absent parts are written as nothing.
    std::string ToString() const;

private:
    std::optional<std::string> source_;
    std::optional<std::string> destination_;
    std::exception_ptr inner_;
    std::string stackTrace_;
};

}  // namespace Velkin
