#pragma once

// A value converter for boolean members fed from parameter texts that may be empty: attach it in
// a record's member list, `visit("sentry_unity_enabled", self.enabled, EmptyStringToBoolConverter{})`.
//
// Reading, by the JSON token: a string that is empty gives false; otherwise the string must be
// "true" or "false" in any letter case (white space around it ignored). A JSON boolean gives
// itself. Anything else (another string, a number, null, an object, an array) raises
// JsonReaderException "Unexpected token type for boolean value.", which ends the record's read.
// Writing: JSON true or false.

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace Velkin::Core {

class EmptyStringToBoolConverter {
public:
    static constexpr const char* kUnexpectedToken = "Unexpected token type for boolean value.";

    // The converter handles exactly the boolean type.
    template <class T>
    static constexpr bool CanConvert() {
        return std::is_same_v<T, bool>;
    }

    static bool Read(const nlohmann::ordered_json& token, const std::string& path = "");
    static nlohmann::ordered_json Write(bool value) { return value; }
};

}  // namespace Velkin::Core
