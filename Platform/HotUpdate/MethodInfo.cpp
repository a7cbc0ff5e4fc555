#include "Platform/HotUpdate/MethodInfo.h"

#include <optional>
#include <string_view>
#include <utility>

#include "Platform/Engine/MainThread.h"
#include "Platform/HotUpdate/HotUpdateException.h"

namespace HotUpdate {

namespace {

// Any kind number without a case here, including that of a void result, becomes Null.
ValueKind KindOf(uint32_t kind) {
    switch (kind) {
        case HOT_UPDATE_BOOL:
            return ValueKind::Bool;
        case HOT_UPDATE_INT:
            return ValueKind::Int;
        case HOT_UPDATE_STRING:
            return ValueKind::String;
        default:
            return ValueKind::Null;
    }
}

// A boxed string borrows the characters of the Value, so that Value must stay alive and unchanged
// until the module's call returns.
HotUpdateArg Box(const Value& value) {
    switch (value.Kind()) {
        case ValueKind::Bool:
            return HotUpdateArg{HOT_UPDATE_BOOL, value.AsBool() ? 1 : 0, nullptr, 0};
        case ValueKind::Int:
            return HotUpdateArg{HOT_UPDATE_INT, value.AsInt(), nullptr, 0};
        case ValueKind::String:
            return HotUpdateArg{HOT_UPDATE_STRING, 0, value.AsString().data(), value.AsString().size()};
        case ValueKind::Null:
            break;
    }
    return HotUpdateArg{HOT_UPDATE_NULL, 0, nullptr, 0};
}

// What the module left in the sink. The sink's callbacks run inside the module's frame and must
// not throw, so they only record.
struct Outcome {
    // At most one of the two is ever set, since the first report wins and later ones are ignored.
    // Both empty means the module reported nothing, which Invoke treats as a failure.
    std::optional<Value> result;
    std::optional<std::string> error;

    static void SetResult(void* context, const HotUpdateArg* value) noexcept {
        auto* outcome = static_cast<Outcome*>(context);
        if (outcome->result || outcome->error || value == nullptr) return;
        switch (value->kind) {
            case HOT_UPDATE_BOOL:
                outcome->result = Value(value->integer != 0);
                break;
            case HOT_UPDATE_INT:
                outcome->result = Value(static_cast<int>(value->integer));
                break;
            case HOT_UPDATE_STRING:
                // The text is valid only during this callback, so it is copied.
                outcome->result =
                    Value(value->text ? std::string(value->text, value->length) : std::string());
                break;
            default:
                // A null result still fills the optional, which keeps a finished void method apart
                // from one that never reported.
                outcome->result = Value();
                break;
        }
    }

    static void SetError(void* context, const char* errorType, const char* message) noexcept {
        auto* outcome = static_cast<Outcome*>(context);
        if (outcome->result || outcome->error) return;
        outcome->error =
            std::string(errorType ? errorType : "UnknownException") + ": " + (message ? message : "");
    }
};

std::string Describe(const std::vector<ValueKind>& kinds) {
    std::string text = "(";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) text += ", ";
        text += KindName(kinds[i]);
    }
    return text + ")";
}

}  // namespace

MethodInfo::MethodInfo(std::string name, const std::vector<uint32_t>& parameterKinds, uint32_t returnKind,
                       HotUpdateInvoke invoke)
    : name_(std::move(name)), returnKind_(KindOf(returnKind)), invoke_(invoke) {
    for (const uint32_t kind : parameterKinds) parameters_.push_back(KindOf(kind));
}

Value MethodInfo::Invoke(const std::vector<Value>& args) const {
    Engine::MainThread::Check("HotUpdate::MethodInfo::Invoke");
    std::vector<ValueKind> given;
    std::vector<HotUpdateArg> boxed;
    for (const Value& arg : args) {
        given.push_back(arg.Kind());
        boxed.push_back(Box(arg));
    }
    // Count, order and kind must all match, with no conversion: a bool passed for an int parameter
    // is refused before the module runs, with a text such as "Add(int, int) called with (int,
    // bool)".
    if (given != parameters_) {
        throw HotUpdateException(
            HotUpdateError::ArgumentMismatch,
            "ArgumentException: " + name_ + Describe(parameters_) + " called with " + Describe(given));
    }
    Outcome outcome;
    // The sink and its context live in this stack frame, so the module must not keep them past the
    // call.
    const HotUpdateResultSink sink{&outcome, &Outcome::SetResult, &Outcome::SetError};
    invoke_(boxed.data(), boxed.size(), &sink);
    if (outcome.error) {
        throw HotUpdateException(HotUpdateError::TargetInvocation,
                                 "TargetInvocationException: " + name_ + " threw " + *outcome.error);
    }
    if (!outcome.result) {
        throw HotUpdateException(HotUpdateError::TargetInvocation,
                                 "TargetInvocationException: " + name_ + " returned without a result");
    }
    return *std::move(outcome.result);
}

}  // namespace HotUpdate
