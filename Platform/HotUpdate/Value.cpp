/*
 * Turns boxed values and their kinds into text; the kind names also appear in the argument
 * mismatch messages of MethodInfo.
 */
#include "Platform/HotUpdate/Value.h"

namespace HotUpdate {

std::string Value::ToString() const {
    switch (Kind()) {
        case ValueKind::Null:
            return {};
        case ValueKind::Bool:
            return AsBool() ? "True" : "False";
        case ValueKind::Int:
            return std::to_string(AsInt());
        case ValueKind::String:
            return AsString();
    }
    // Reached only for a kind outside the enumerators, as every named case returns.
    return {};
}

std::string_view KindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Null:
            return "null";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::String:
            return "string";
    }
    return "unknown";
}

}  // namespace HotUpdate
