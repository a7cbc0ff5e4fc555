#pragma once

// The SDK's own log: one engine log line per call, "[VelkinSDK] " + tag + ": " + text.
//
//   Velkin::Core::Log::I<SentryManager>("Starting the crash-report client");
//       // info: "[VelkinSDK] SentryManager: Starting the crash-report client"
//   Velkin::Core::Log::W(nullptr);   // warning: "[VelkinSDK] : null"
//
// Tag: the caller names its own class as the template argument, and the tag is that class's
// simple name (no namespace, no enclosing class). A generated name (one holding "__", "`", "<"
// or ">", such as a lambda's closure type) gives way to the nearest enclosing class whose name
// has none; without a caller type, or when no such class is found, the tag is empty. Closures and
// other made-up types are made inside a class, so the scope around them counts as one. A class
// template's instance ("Holder<int>") may sit in a namespace, and a C++ name does not tell a
// namespace from a class, so the chain ends there: every tag through one is empty.
//
// Text, by the argument: absent (nullptr, std::nullopt, an empty optional) gives "null"; a
// boolean "True" or "False"; a number its decimal digits; a character or a text itself.
// Anything else (records, maps, enumeration values, exceptions, containers) is written as JSON,
// with the values of secret keys masked (Model/SecretMask.h); when the JSON cannot be written, the
// object's name stands in for it. A log call never raises.
//
// Levels: I and D write info lines, W warnings, E errors. Stateless; any thread.

#include <fmt/format.h>

#include <concepts>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "Platform/Engine/Debug.h"
#include "Velkin/Runtime/Model/SecretMask.h"
#include "Velkin/Runtime/Model/Serializable.h"

namespace Velkin::Core {

class Log {
public:
    template <class Caller = void, class T>
    static void I(const T& message) {
        Write(Engine::LogType::Log, Tag<Caller>(), message);
    }
    template <class Caller = void, class T>
    static void D(const T& message) {
        Write(Engine::LogType::Log, Tag<Caller>(), message);
    }
    template <class Caller = void, class T>
    static void W(const T& message) {
        Write(Engine::LogType::Warning, Tag<Caller>(), message);
    }
    template <class Caller = void, class T>
    static void E(const T& message) {
        Write(Engine::LogType::Error, Tag<Caller>(), message);
    }

    // The tag of a caller type; "" for void.
    template <class Caller>
    static std::string Tag() {
        if constexpr (std::is_void_v<Caller>) {
            return {};
        } else {
            return TagFromQualifiedName(QualifiedNameOf<Caller>());
        }
    }

    // The simple-name rule on a qualified C++ name ("Velkin::Core::SentryManager" ->
    // "SentryManager"; "A::B::<lambda()>" -> "B"; "Velkin::Core::Holder<int>" -> ""; segments
    // that name functions are skipped).
    static std::string TagFromQualifiedName(std::string_view qualifiedName);

    template <class T>
    static std::string MessageText(const T& message);

private:
    template <class T>
    static std::string_view QualifiedNameOf() {
        // g++ spells the argument as "... [with T = Velkin::Core::SentryManager; ...]".
        std::string_view signature = __PRETTY_FUNCTION__;
        return TypeArgumentOf(signature);
    }
    static std::string_view TypeArgumentOf(std::string_view prettyFunction);
    static void WriteLine(Engine::LogType type, const std::string& tag, const std::string& text) noexcept;

    template <class T>
    static void Write(Engine::LogType type, const std::string& tag, const T& message) noexcept {
        std::string text;
        try {
            text = MessageText(message);
        } catch (...) {
            text = "<unprintable>";
        }
        WriteLine(type, tag, text);
    }

    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    template <class T>
    static constexpr bool kIsJson =
        std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>;
};

template <class T>
std::string Log::MessageText(const T& message) {
    if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
        return "null";
    } else if constexpr (IsOptional<T>::value) {
        return message ? MessageText(*message) : std::string("null");
    } else if constexpr (std::is_same_v<T, bool>) {
        return message ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, message);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return fmt::format("{}", message);
    } else if constexpr (std::is_pointer_v<T> && !std::is_convertible_v<T, std::string_view>) {
        return message == nullptr ? std::string("null") : MessageText(*message);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        if constexpr (std::is_pointer_v<T>) {
            if (message == nullptr) return "null";
        }
        return std::string(std::string_view(message));
    } else if constexpr (std::is_enum_v<T>) {
        return fmt::format("{}", static_cast<std::underlying_type_t<T>>(message));
    } else if constexpr (std::is_base_of_v<Serializable, T>) {
        try {
            return SecretMask::Apply(message.ToJson());
        } catch (...) {
            return std::string(message.ClassName());
        }
    } else if constexpr (kIsJson<T>) {
        try {
            return SecretMask::Apply(message.dump());
        } catch (...) {
            return std::string(message.type_name());
        }
    } else if constexpr (std::is_base_of_v<std::exception, T>) {
        try {
            nlohmann::ordered_json object = {{"ClassName", typeid(message).name()},
                                             {"Message", message.what()}};
            return SecretMask::Apply(object.dump());
        } catch (...) {
            return typeid(message).name();
        }
    } else if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>) {
        try {
            return SecretMask::Apply(nlohmann::ordered_json(message).dump());
        } catch (...) {
            return typeid(T).name();
        }
    } else {
        return typeid(T).name();
    }
}

}  // namespace Velkin::Core
