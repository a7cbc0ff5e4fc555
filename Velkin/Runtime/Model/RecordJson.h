#pragma once

// The JSON reader and writer of the SDK's records (everything derived from Serializable).
//
// A record lists its members once, for both directions, in a static `Members` function:
//
//   struct LoginInfo final : SerializableRecord<LoginInfo> {
//       static constexpr std::string_view kClassName = "LoginInfo";
//       std::optional<std::string> velkinId;
//       bool enabled = true;
//       static void Members(auto& self, auto& visit) {
//           visit("velkinId", self.velkinId);
//           visit("enabled", self.enabled, Core::EmptyStringToBoolConverter{});  // a converter
//       }
//   };
//
// Writing: one compact object, every member under its key, absent values as null, enumerations
// as their integers, nested records and value maps as objects. Keys come in the order Members
// lists them. A text that is not valid UTF-8 makes the write fail.
//
// Reading: the record starts from its constructor's values; each key fills its member, unknown
// keys are ignored, missing keys leave the member as it is. Accepted per member type:
//   text (std::optional<std::string>)  a string; null gives absent; a number or boolean gives its
//                                      JSON text;
//   bool                               true/false, or a string "true"/"false" in any letter case
//                                      (white space around it ignored);
//   int32_t, int64_t                   an integer in range, or a string holding a decimal integer;
//   enumeration                        an integer;
//   value map (std::optional<Json>)    an object (values keep their kinds; unsigned integers
//                                      become 64-bit integers) or null;
//   nested record (std::optional<R>)   an object or null.
// Anything else raises JsonReaderException naming the member's path, never its value.
//
// Texts: `ReadText` gives nullopt for "no JSON value" (empty or white space only) and for
// "null"; an absent text, a text that is not JSON, text after the first value, and a value that
// is not an object raise JsonReaderException.
//
// Pure functions; any thread.

#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Model/SerializationException.h"

namespace Velkin {
class Serializable;
}

namespace Velkin::Core {

using Json = nlohmann::ordered_json;

template <class T>
concept JsonRecord = std::is_base_of_v<Velkin::Serializable, T> && requires {
    { T::kClassName } -> std::convertible_to<std::string_view>;
};

class RecordJson {
public:
    // nullopt for "no JSON value" (empty or white space only); otherwise the parsed value.
    // Raises JsonReaderException for text that is not JSON, that goes on after the value, that
    // holds a number out of range, or that nests deeper than Engine::JsonReader::kMaxDepth
    // levels (refused before any value is built). The message names the problem and its byte,
    // never the text.
    static std::optional<Json> Parse(std::string_view text);
    // The reader's own error for an error of the JSON library met while reading a value; like
    // Parse's, its message never quotes the value.
    static JsonReaderException ReaderError(const nlohmann::json::exception& error);
    // "object", "array", "string", "integer", "float", "boolean", "null".
    static std::string_view KindName(const Json& value);
    // Unsigned integers that fit a signed 64-bit integer become signed ones, at every depth.
    static Json NormaliseNumbers(Json value);

    template <JsonRecord T>
    static Json Write(const T& record);
    // The compact text; a failure raises SerializationException(message, class name, "json").
    template <JsonRecord T>
    static std::string ToJsonText(const T& record);

    template <JsonRecord T>
    static T ReadObject(const Json& object, const std::string& path = "");
    // The same, taking value maps out of `object` instead of copying them.
    template <JsonRecord T>
    static T ReadObject(Json&& object, const std::string& path = "");
    template <JsonRecord T>
    static std::optional<T> ReadText(const std::optional<std::string>& text);

    template <class M>
    static Json WriteValue(const M& member);
    template <class M>
    static void ReadValue(const Json& value, M& member, const std::string& path);
    template <class M>
    static void ReadValue(Json&& value, M& member, const std::string& path);

    [[noreturn]] static void Fail(std::string_view problem, const std::string& path);
    static int64_t ReadInteger(const Json& value, int64_t min, int64_t max, std::string_view typeName,
                               const std::string& path);
    static bool ReadBoolean(const Json& value, const std::string& path);
    static std::optional<std::string> ReadString(const Json& value, const std::string& path);
    static std::string JoinPath(const std::string& path, std::string_view key);

private:
    struct Writer {
        Json& object;
        template <class M>
        void operator()(const char* key, const M& member) {
            object[key] = WriteValue(member);
        }
        template <class M, class Converter>
        void operator()(const char* key, const M& member, Converter) {
            static_assert(Converter::template CanConvert<M>(),
                          "the converter does not handle this member type");
            object[key] = Converter::Write(member);
        }
    };

    // J is Json (values may be taken out) or const Json (values are copied).
    template <class J>
    struct Reader {
        J& object;
        const std::string& path;
        template <class M>
        void operator()(const char* key, M& member) {
            auto found = object.find(key);
            if (found != object.end()) ReadValueFrom(*found, member, JoinPath(path, key));
        }
        template <class M, class Converter>
        void operator()(const char* key, M& member, Converter) {
            static_assert(Converter::template CanConvert<M>(),
                          "the converter does not handle this member type");
            auto found = object.find(key);
            if (found != object.end()) member = Converter::Read(*found, JoinPath(path, key));
        }
    };

    template <JsonRecord T, class J>
    static T ReadObjectFrom(J& object, const std::string& path);
    template <class M, class J>
    static void ReadValueFrom(J& value, M& member, const std::string& path);

    template <class T>
    struct OptionalOf : std::false_type {};
    template <class T>
    struct OptionalOf<std::optional<T>> : std::true_type {
        using Inner = T;
    };
};

template <JsonRecord T>
Json RecordJson::Write(const T& record) {
    Json object = Json::object();
    Writer writer{object};
    T::Members(record, writer);
    return object;
}

template <JsonRecord T>
std::string RecordJson::ToJsonText(const T& record) {
    try {
        return Write(record).dump();
    } catch (const nlohmann::json::exception& error) {
        throw SerializationException(error.what(), std::string(T::kClassName), std::string("json"));
    }
}

template <JsonRecord T>
T RecordJson::ReadObject(const Json& object, const std::string& path) {
    return ReadObjectFrom<T>(object, path);
}

template <JsonRecord T>
T RecordJson::ReadObject(Json&& object, const std::string& path) {
    return ReadObjectFrom<T>(object, path);
}

template <JsonRecord T, class J>
T RecordJson::ReadObjectFrom(J& object, const std::string& path) {
    if (!object.is_object()) {
        Fail("Cannot read " + std::string(T::kClassName) + " from a JSON " + std::string(KindName(object)) +
                 "; a JSON object is expected",
             path);
    }
    T record;
    Reader<J> reader{object, path};
    T::Members(record, reader);
    return record;
}

template <JsonRecord T>
std::optional<T> RecordJson::ReadText(const std::optional<std::string>& text) {
    if (!text) throw JsonReaderException("The JSON text to read is absent.");
    std::optional<Json> value = Parse(*text);
    if (!value || value->is_null()) return std::nullopt;
    return ReadObject<T>(std::move(*value));
}

template <class M>
Json RecordJson::WriteValue(const M& member) {
    if constexpr (std::is_same_v<M, bool>) {
        return member;
    } else if constexpr (std::is_enum_v<M>) {
        return static_cast<int64_t>(static_cast<std::underlying_type_t<M>>(member));
    } else if constexpr (std::is_integral_v<M>) {
        return static_cast<int64_t>(member);
    } else if constexpr (std::is_same_v<M, std::string>) {
        return member;
    } else if constexpr (std::is_same_v<M, Json>) {
        return member;
    } else if constexpr (JsonRecord<M>) {
        return Write(member);
    } else if constexpr (OptionalOf<M>::value) {
        if (!member) return nullptr;
        return WriteValue(*member);
    } else {
        static_assert(sizeof(M) == 0, "no JSON form for this member type");
    }
}

template <class M>
void RecordJson::ReadValue(const Json& value, M& member, const std::string& path) {
    ReadValueFrom(value, member, path);
}

template <class M>
void RecordJson::ReadValue(Json&& value, M& member, const std::string& path) {
    ReadValueFrom(value, member, path);
}

template <class M, class J>
void RecordJson::ReadValueFrom(J& value, M& member, const std::string& path) {
    if constexpr (std::is_same_v<M, bool>) {
        member = ReadBoolean(value, path);
    } else if constexpr (std::is_enum_v<M>) {
        using U = std::underlying_type_t<M>;
        if (!value.is_number_integer()) Fail("An enumeration value must be a JSON integer", path);
        member = static_cast<M>(static_cast<U>(
            ReadInteger(value, std::numeric_limits<U>::min(), std::numeric_limits<U>::max(), "Int32", path)));
    } else if constexpr (std::is_same_v<M, int32_t>) {
        member = static_cast<int32_t>(ReadInteger(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max(), "Int32", path));
    } else if constexpr (std::is_same_v<M, int64_t>) {
        member = ReadInteger(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                             "Int64", path);
    } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
        member = ReadString(value, path);
    } else if constexpr (std::is_same_v<M, std::optional<Json>>) {
        if (value.is_null()) {
            member.reset();
        } else if (value.is_object()) {
            if constexpr (std::is_const_v<J>) {
                member = NormaliseNumbers(Json(value));
            } else {
                member = NormaliseNumbers(std::move(value));
            }
        } else {
            Fail("A map must be a JSON object, found a JSON " + std::string(KindName(value)), path);
        }
    } else if constexpr (OptionalOf<M>::value && JsonRecord<typename OptionalOf<M>::Inner>) {
        if (value.is_null()) {
            member.reset();
        } else {
            member = ReadObjectFrom<typename OptionalOf<M>::Inner>(value, path);
        }
    } else {
        static_assert(sizeof(M) == 0, "no JSON reading for this member type");
    }
}

}  // namespace Velkin::Core
