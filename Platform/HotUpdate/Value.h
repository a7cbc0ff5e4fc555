#pragma once

// A boxed argument or result of a call into a loaded module: nothing, a bool, an int or a string.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace HotUpdate {

enum class ValueKind { Null, Bool, Int, String };

class Value {
public:
    Value() = default;
    Value(bool value) : value_(value) {}                       // NOLINT: boxing is meant to be implicit
    Value(int value) : value_(static_cast<int32_t>(value)) {}  // NOLINT
    Value(std::string value) : value_(std::move(value)) {}     // NOLINT
    Value(const char* value) : value_(std::string(value)) {}   // NOLINT

    ValueKind Kind() const { return static_cast<ValueKind>(value_.index()); }
    bool IsNull() const { return Kind() == ValueKind::Null; }
    // The held value; std::bad_variant_access when the kind differs.
    bool AsBool() const { return std::get<bool>(value_); }
    int AsInt() const { return std::get<int32_t>(value_); }
    const std::string& AsString() const { return std::get<std::string>(value_); }
    // The text form: "" for nothing, "True"/"False", the decimal number, the string itself.
    std::string ToString() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, int32_t, std::string> value_;
};

std::string_view KindName(ValueKind kind);

}  // namespace HotUpdate
