/*
 * Turns JSON text and single JSON values into the plain types records hold, and builds the
 * messages for what it refuses. The templates in RecordJson.h call Parse once, then extend the
 * path with JoinPath for a key they find and pass its value to ReadInteger, ReadBoolean or
 * ReadString; value maps go through NormaliseNumbers instead. A refused value ends in Fail, which
 * throws, so the half-filled record is dropped and the caller gets none.
 */
#include "Velkin/Runtime/Model/RecordJson.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/TextUtil.h"

namespace Velkin::Core {

namespace {

// The second argument must already be in lower case, since only the first is folded. The folding
// covers ASCII letters and does not depend on the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<Json> RecordJson::Parse(std::string_view text) {
    // Tested first because a JSON parser treats empty text as a syntax error. The text "null" goes
    // on to the parser and comes back as a present optional that holds JSON null.
    if (Engine::TextUtil::All(text, Engine::TextUtil::IsWhiteSpace)) return std::nullopt;
    std::string problem;
    std::optional<Json> value = Engine::JsonReader::Parse<Json>(text, &problem);
    if (!value) throw JsonReaderException("The text is not readable JSON: " + problem + ".");
    return value;
}

JsonReaderException RecordJson::ReaderError(const nlohmann::json::exception& error) {
    return JsonReaderException("The JSON value could not be read: " + Engine::JsonReader::Describe(error) + ".");
}

std::string_view RecordJson::KindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "float";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::null:
            return "null";
        default:
            return "value";
    }
}

Json RecordJson::NormaliseNumbers(Json value) {
    // A walk with a stack of its own: the value came from outside, and its depth is only as
    // small as the reader that made it.
    std::vector<Json*> pending{&value};
    while (!pending.empty()) {
        Json& item = *pending.back();
        pending.pop_back();
        // A number is replaced in place and no container gains or loses an element, so the
        // pointers still on the stack stay valid.
        if (item.is_number_unsigned()) {
            uint64_t number = item.get<uint64_t>();
            // An unsigned 5 becomes a signed 5, while 9223372036854775808 does not fit and stays
            // unsigned.
            if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                item = static_cast<int64_t>(number);
            }
        } else if (item.is_object() || item.is_array()) {
            for (Json& child : item) pending.push_back(&child);
        }
    }
    return value;
}

// The root path is empty, so the first key gets no leading dot: "loginInfo", then "loginInfo.idp".
std::string RecordJson::JoinPath(const std::string& path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return path + "." + std::string(key);
}

void RecordJson::Fail(std::string_view problem, const std::string& path) {
    throw JsonReaderException(std::string(problem) + ". Path '" + path + "'.");
}

int64_t RecordJson::ReadInteger(const Json& value, int64_t min, int64_t max, std::string_view typeName,
                                const std::string& path) {
    int64_t number = 0;
    // The library's is_number_integer is true for unsigned values too. They take the next branch,
    // because 9223372036854775808 read straight as int64_t would turn negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        number = value.get<int64_t>();
    } else if (value.is_number_unsigned()) {
        uint64_t unsignedNumber = value.get<uint64_t>();
        if (unsignedNumber > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            Fail("The value is too large for " + std::string(typeName), path);
        }
        number = static_cast<int64_t>(unsignedNumber);
    } else if (value.is_string()) {
        const std::string text(Engine::TextUtil::Trim(value.get_ref<const std::string&>()));
        const char* begin = text.c_str();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number fail.
        errno = 0;
        long long parsed = text.empty() ? 0 : std::strtoll(begin, &end, 10);
        // Parsing must reach the end of the text, so "12a" and "1e3" fail. The character test also
        // refuses white space that strtoll would skip, and an empty text fails here rather than
        // reading as 0.
        bool digitsOnly = !text.empty() && end == begin + text.size() &&
                          text.find_first_not_of("+-0123456789") == std::string::npos;
        if (!digitsOnly || errno == ERANGE) {
            Fail("Could not convert the string to " + std::string(typeName), path);
        }
        number = parsed;
    } else {
        Fail("Cannot read " + std::string(typeName) + " from a JSON " + std::string(KindName(value)), path);
    }
    // The three branches share this check: 3000000000, as a number or a string, passes for Int64
    // but fails for Int32.
    if (number < min || number > max) Fail("The value is out of the range of " + std::string(typeName), path);
    return number;
}

bool RecordJson::ReadBoolean(const Json& value, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        std::string_view text = Engine::TextUtil::Trim(value.get_ref<const std::string&>());
        if (EqualsIgnoringCase(text, "true")) return true;
        if (EqualsIgnoringCase(text, "false")) return false;
        Fail("Could not convert the string to Boolean", path);
    }
    // Fail does not return, so this path needs no result. Numbers end here too: 1 is not taken as
    // true.
    Fail("Cannot read Boolean from a JSON " + std::string(KindName(value)), path);
}

std::optional<std::string> RecordJson::ReadString(const Json& value, const std::string& path) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    // The value's own JSON text becomes the string: 7 gives "7" and true gives "true".
    if (value.is_number() || value.is_boolean()) return value.dump();
    Fail("Cannot read String from a JSON " + std::string(KindName(value)), path);
}

}  // namespace Velkin::Core
