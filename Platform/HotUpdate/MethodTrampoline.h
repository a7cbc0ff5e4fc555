#pragma once

// Compiled into a game module: turns a plain C++ static function into a table entry that the
// loader can call with boxed arguments. The trampoline unboxes the arguments, calls the function
// and boxes its result; any exception the function throws is caught here, inside the module, and
// reported through the sink as the runtime's error, so that no exception unwinds into the host.
//
//   const HotUpdateMethodEntry kMethods[] = {
//       HotUpdate::MethodTrampoline<&GameManager::CreateNew>::Entry("CreateNew"),
//   };
//
// Supported parameter and result types: int, bool, std::string (void as a result).

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Platform/HotUpdate/HotUpdateModuleTable.h"

namespace HotUpdate {

template <typename T>
struct BoxedKind;
template <>
struct BoxedKind<void> {
    static constexpr uint32_t value = HOT_UPDATE_NULL;
};
template <>
struct BoxedKind<bool> {
    static constexpr uint32_t value = HOT_UPDATE_BOOL;
};
template <>
struct BoxedKind<int> {
    static constexpr uint32_t value = HOT_UPDATE_INT;
};
template <>
struct BoxedKind<std::string> {
    static constexpr uint32_t value = HOT_UPDATE_STRING;
};

template <auto Function>
class MethodTrampoline;

template <typename Result, typename... Params, Result (*Function)(Params...)>
class MethodTrampoline<Function> {
public:
    static constexpr HotUpdateMethodEntry Entry(const char* name) {
        return HotUpdateMethodEntry{name, sizeof...(Params) ? kParameterKinds : nullptr, sizeof...(Params),
                                    BoxedKind<Result>::value, &Invoke};
    }

private:
    static constexpr uint32_t kParameterKinds[sizeof...(Params) + 1] = {
        BoxedKind<std::decay_t<Params>>::value..., HOT_UPDATE_NULL};

    static void Invoke(const HotUpdateArg* args, size_t argCount, const HotUpdateResultSink* sink) noexcept {
        try {
            if (argCount != sizeof...(Params)) {
                sink->setError(sink->context, "TargetParameterCountException", "Parameter count mismatch.");
                return;
            }
            for (size_t i = 0; i < argCount; ++i) {
                if (args[i].kind != kParameterKinds[i]) {
                    sink->setError(sink->context, "ArgumentException", "Argument type mismatch.");
                    return;
                }
            }
            CallWith(args, sink, std::index_sequence_for<Params...>{});
        } catch (const std::exception& e) {
            const std::string type = TypeName(typeid(e));
            sink->setError(sink->context, type.c_str(), e.what());
        } catch (...) {
            sink->setError(sink->context, "UnknownException", "A non-standard exception was thrown.");
        }
    }

    template <size_t... Index>
    static void CallWith(const HotUpdateArg* args, const HotUpdateResultSink* sink,
                         std::index_sequence<Index...>) {
        if constexpr (std::is_void_v<Result>) {
            Function(Unbox<std::decay_t<Params>>(args[Index])...);
            const HotUpdateArg none{HOT_UPDATE_NULL, 0, nullptr, 0};
            sink->setResult(sink->context, &none);
        } else {
            const Result value = Function(Unbox<std::decay_t<Params>>(args[Index])...);
            if constexpr (std::is_same_v<Result, std::string>) {
                const HotUpdateArg boxed{HOT_UPDATE_STRING, 0, value.data(), value.size()};
                sink->setResult(sink->context, &boxed);
            } else {
                const HotUpdateArg boxed{BoxedKind<Result>::value, static_cast<int32_t>(value), nullptr, 0};
                sink->setResult(sink->context, &boxed);
            }
        }
    }

    // The exception's readable type name, so the host's log names what the game threw.
    static std::string TypeName(const std::type_info& type) {
        int status = 0;
        char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string name = status == 0 && readable ? readable : type.name();
        std::free(readable);
        return name;
    }

    template <typename T>
    static T Unbox(const HotUpdateArg& arg) {
        if constexpr (std::is_same_v<T, std::string>) {
            return arg.text ? std::string(arg.text, arg.length) : std::string();
        } else if constexpr (std::is_same_v<T, bool>) {
            return arg.integer != 0;
        } else {
            return static_cast<T>(arg.integer);
        }
    }
};

}  // namespace HotUpdate
