#include "Velkin/Runtime/Model/RecordJson.h"

#include <cerrno>
#include <cstdlib>

namespace Velkin::Core {

namespace {

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    const std::string_view space = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// The parser's message without the "last read" fragment, which quotes the input and so could
// carry a token or a key into a log line.
std::string WithoutInputFragment(std::string message) {
    static constexpr std::string_view kLastRead = "; last read: '";
    size_t start = message.find(kLastRead);
    if (start == std::string::npos) return message;
    size_t expected = message.rfind("'; expected ");
    if (expected != std::string::npos && expected >= start + kLastRead.size() - 1) {
        message.erase(start, expected + 1 - start);
    } else {
        message.erase(start);
    }
    return message;
}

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
    if (IsBlank(text)) return std::nullopt;
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw JsonReaderException(WithoutInputFragment(error.what()));
    }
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
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return static_cast<int64_t>(number);
        }
        return value;
    }
    if (value.is_object() || value.is_array()) {
        for (auto& item : value) item = NormaliseNumbers(std::move(item));
    }
    return value;
}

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
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        number = value.get<int64_t>();
    } else if (value.is_number_unsigned()) {
        uint64_t unsignedNumber = value.get<uint64_t>();
        if (unsignedNumber > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            Fail("The value is too large for " + std::string(typeName), path);
        }
        number = static_cast<int64_t>(unsignedNumber);
    } else if (value.is_string()) {
        const std::string text(Trim(value.get_ref<const std::string&>()));
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        long long parsed = text.empty() ? 0 : std::strtoll(begin, &end, 10);
        bool digitsOnly = !text.empty() && end == begin + text.size() &&
                          text.find_first_not_of("+-0123456789") == std::string::npos;
        if (!digitsOnly || errno == ERANGE) {
            Fail("Could not convert the string to " + std::string(typeName), path);
        }
        number = parsed;
    } else {
        Fail("Cannot read " + std::string(typeName) + " from a JSON " + std::string(KindName(value)), path);
    }
    if (number < min || number > max) Fail("The value is out of the range of " + std::string(typeName), path);
    return number;
}

bool RecordJson::ReadBoolean(const Json& value, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        std::string_view text = Trim(value.get_ref<const std::string&>());
        if (EqualsIgnoringCase(text, "true")) return true;
        if (EqualsIgnoringCase(text, "false")) return false;
        Fail("Could not convert the string to Boolean", path);
    }
    Fail("Cannot read Boolean from a JSON " + std::string(KindName(value)), path);
}

std::optional<std::string> RecordJson::ReadString(const Json& value, const std::string& path) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    Fail("Cannot read String from a JSON " + std::string(KindName(value)), path);
}

}  // namespace Velkin::Core
