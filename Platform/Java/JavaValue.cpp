/*
 * Names, describes and creates the values that cross the Java boundary, one case for each kind.
 * TypeOf ties a value to its JavaType, and the signature and message helpers build on that. A new
 * kind needs an entry in the enum and the variant at the same position, and a case in each switch
 * and in Describer.
 */
#include "Platform/Java/JavaValue.h"

#include <fmt/format.h>

#include <ostream>

namespace Java {

std::ostream& operator<<(std::ostream& out, const JavaHandle& handle) {
    return out << "JavaHandle#" << handle.id;
}

// The cast holds only while the variant's alternatives and the enumerators stand in the same
// order. An int64_t is alternative 3, and JavaType::Long has the value 3; reordering one list
// alone would mislabel values without a compile error.
JavaType TypeOf(const JavaValue& value) { return static_cast<JavaType>(value.index()); }

std::string_view JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::String:
            return "String";
        case JavaType::Int:
            return "int";
        case JavaType::Long:
            return "long";
        case JavaType::Float:
            return "float";
        case JavaType::Boolean:
            return "boolean";
        case JavaType::ByteArray:
            return "byte[]";
        case JavaType::Object:
            return "Object";
    }
    // Reached only by a number cast to JavaType that matches no enumerator. Leaving out a default
    // label lets compilers warn when a new kind has no case.
    return "void";
}

std::string_view JavaTypeDescriptor(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "V";
        case JavaType::String:
            return "Ljava/lang/String;";
        case JavaType::Int:
            return "I";
        case JavaType::Long:
            return "J";
        case JavaType::Float:
            return "F";
        case JavaType::Boolean:
            return "Z";
        case JavaType::ByteArray:
            return "[B";
        case JavaType::Object:
            // A handle carries no class name, so an object of whatever class is described as
            // java.lang.Object.
            return "Ljava/lang/Object;";
    }
    return "V";
}

// Descriptors are joined without separators, as JNI expects: Int and ByteArray parameters with a
// Long result give "(I[B)J".
std::string JavaSignature(std::span<const JavaType> parameters, JavaType result) {
    std::string signature = "(";
    for (JavaType parameter : parameters) signature += JavaTypeDescriptor(parameter);
    signature += ")";
    signature += JavaTypeDescriptor(result);
    return signature;
}

std::string JavaSignature(std::span<const JavaValue> args, JavaType result) {
    std::vector<JavaType> parameters;
    parameters.reserve(args.size());
    for (const JavaValue& arg : args) parameters.push_back(TypeOf(arg));
    // A vector of kinds selects the overload above, so this does not call itself.
    return JavaSignature(parameters, result);
}

std::string Describe(const JavaValue& value) {
    struct Describer {
        std::string operator()(std::monostate) const { return "void"; }
        std::string operator()(const std::optional<std::string>& text) const {
            // The quotes keep a null String, shown as null, apart from a String holding the text
            // "null". The text itself is not escaped.
            return text ? fmt::format("\"{}\"", *text) : "null";
        }
        std::string operator()(int32_t number) const { return fmt::format("{}", number); }
        std::string operator()(int64_t number) const { return fmt::format("{}L", number); }
        std::string operator()(float number) const { return fmt::format("{}f", number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(const std::optional<ByteArray>& bytes) const {
            // Shows the length only, so two arrays of equal size read the same.
            return bytes ? fmt::format("byte[{}]", bytes->size()) : "null";
        }
        std::string operator()(const JavaHandle& handle) const {
            return handle.IsNull() ? "null" : fmt::format("Object#{}", handle.id);
        }
    };
    return std::visit(Describer{}, value);
}

// The exact C++ type of each result picks the variant alternative, so TypeOf of the default gives
// back the kind asked for: int64_t{0} is a Long, where int32_t{0} would be an Int.
JavaValue DefaultValue(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return std::monostate{};
        case JavaType::String:
            // An empty optional is Java's null, which differs from an empty String.
            return std::optional<std::string>{};
        case JavaType::Int:
            return int32_t{0};
        case JavaType::Long:
            return int64_t{0};
        case JavaType::Float:
            return 0.0f;
        case JavaType::Boolean:
            return false;
        case JavaType::ByteArray:
            return std::optional<ByteArray>{};
        case JavaType::Object:
            return JavaHandle{};
    }
    return std::monostate{};
}

}  // namespace Java
