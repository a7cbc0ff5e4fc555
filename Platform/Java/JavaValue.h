#pragma once

// The values that cross the Java boundary: boxed call arguments and typed results.
//
// JavaValue is one variant for both directions. Its alternatives follow JavaType in order:
//   Void       std::monostate                 (the result of a void method)
//   String     std::optional<std::string>     (std::nullopt is Java's null String; UTF-8 text)
//   Int        int32_t
//   Long       int64_t
//   Float      float
//   Boolean    bool
//   ByteArray  std::optional<ByteArray>       (std::nullopt is a null byte[])
//   Object     JavaHandle                     (a handle the backend gave out; id 0 is null)
//
// Arguments are boxed from plain C++ values with ToJavaValue: text (std::string, string_view,
// const char*) becomes a String, int32_t an int, int64_t a long, float a float, bool a boolean,
// ByteArray a byte[]. Other types (double, unsigned, char) do not compile, so a call never
// reaches the Java side with a signature the caller did not mean.
//
//   std::vector<Java::JavaValue> args{Java::ToJavaValue(""), Java::ToJavaValue(false)};
//   Java::JavaSignature(args, Java::JavaType::Void);  // "(Ljava/lang/String;Z)V"

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Java {

using ByteArray = std::vector<uint8_t>;

enum class JavaType { Void, String, Int, Long, Float, Boolean, ByteArray, Object };

// An opaque reference to a Java class or object, owned by whoever the backend handed it to.
// The owner gives it back through JavaBackend::Release exactly once.
struct JavaHandle {
    uint64_t id = 0;

    bool IsNull() const { return id == 0; }
    friend bool operator==(const JavaHandle&, const JavaHandle&) = default;
};

std::ostream& operator<<(std::ostream& out, const JavaHandle& handle);

using JavaValue = std::variant<std::monostate, std::optional<std::string>, int32_t, int64_t, float, bool,
                               std::optional<ByteArray>, JavaHandle>;

// The kind of a value: its alternative in the order of JavaType.
JavaType TypeOf(const JavaValue& value);

// "void", "String", "int", "long", "float", "boolean", "byte[]", "Object": the Java spelling,
// used in error messages.
std::string_view JavaTypeName(JavaType type);

// The JNI type descriptor: "V", "Ljava/lang/String;", "I", "J", "F", "Z", "[B", "Ljava/lang/Object;".
std::string_view JavaTypeDescriptor(JavaType type);

// The JNI method descriptor of a call with these arguments and this result, e.g. "(IZ)V".
std::string JavaSignature(std::span<const JavaValue> args, JavaType result);
std::string JavaSignature(std::span<const JavaType> parameters, JavaType result);

// The value as a short text for messages and test output: "\"abc\"", "null", "42", "42L",
// "1.5f", "true", "byte[3]", "Object#7", "void".
std::string Describe(const JavaValue& value);

// A default value of each kind: 0, false, null String, null byte[], null object, void.
JavaValue DefaultValue(JavaType type);

// The C++ types a call may pass as an argument.
template <typename T>
concept JavaArgument =
    std::same_as<std::remove_cvref_t<T>, JavaValue> || std::same_as < std::remove_cvref_t<T>,
bool > || std::same_as<std::remove_cvref_t<T>, int32_t> || std::same_as<std::remove_cvref_t<T>, int64_t> ||
    std::same_as<std::remove_cvref_t<T>, long long> || std::same_as<std::remove_cvref_t<T>, float> ||
    std::same_as<std::remove_cvref_t<T>, ByteArray> ||
    std::same_as<std::remove_cvref_t<T>, std::optional<ByteArray>> ||
    std::same_as<std::remove_cvref_t<T>, std::optional<std::string>> ||
    (std::convertible_to<T, std::string_view> && !std::same_as<std::remove_cvref_t<T>, std::nullptr_t>);

template <JavaArgument T>
JavaValue ToJavaValue(T&& value) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::same_as<D, JavaValue>) {
        return std::forward<T>(value);
    } else if constexpr (std::same_as<D, bool>) {
        return JavaValue(std::in_place_type<bool>, value);
    } else if constexpr (std::same_as<D, int32_t>) {
        return JavaValue(std::in_place_type<int32_t>, value);
    } else if constexpr (std::same_as<D, int64_t> || std::same_as<D, long long>) {
        return JavaValue(std::in_place_type<int64_t>, static_cast<int64_t>(value));
    } else if constexpr (std::same_as<D, float>) {
        return JavaValue(std::in_place_type<float>, value);
    } else if constexpr (std::same_as<D, ByteArray> || std::same_as<D, std::optional<ByteArray>>) {
        return JavaValue(std::in_place_type<std::optional<ByteArray>>, std::forward<T>(value));
    } else if constexpr (std::same_as<D, std::optional<std::string>>) {
        return JavaValue(std::in_place_type<std::optional<std::string>>, std::forward<T>(value));
    } else {
        return JavaValue(std::in_place_type<std::optional<std::string>>,
                         std::string(std::string_view(value)));
    }
}

// The result kind a typed call asks for. R is one of void, int32_t, int64_t, float, bool,
// std::optional<std::string>, std::optional<ByteArray> or AndroidJavaObject (declared elsewhere,
// so its kind is given by its own header).
template <typename R>
struct JavaResultKind;
template <>
struct JavaResultKind<void> {
    static constexpr JavaType value = JavaType::Void;
};
template <>
struct JavaResultKind<int32_t> {
    static constexpr JavaType value = JavaType::Int;
};
template <>
struct JavaResultKind<int64_t> {
    static constexpr JavaType value = JavaType::Long;
};
template <>
struct JavaResultKind<float> {
    static constexpr JavaType value = JavaType::Float;
};
template <>
struct JavaResultKind<bool> {
    static constexpr JavaType value = JavaType::Boolean;
};
template <>
struct JavaResultKind<std::optional<std::string>> {
    static constexpr JavaType value = JavaType::String;
};
template <>
struct JavaResultKind<std::optional<ByteArray>> {
    static constexpr JavaType value = JavaType::ByteArray;
};

}  // namespace Java
