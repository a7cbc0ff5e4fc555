/*
 * Reads text arguments out of a recorded call and prints calls for test output, with an instance
 * id in front of the method unless the call was static.
 */
#include "tests/support/Java/JavaCall.h"

#include <ostream>

namespace Java {

std::optional<std::string> JavaCall::TextArg(size_t index) const {
    return std::get<std::optional<std::string>>(args.at(index));
}

std::ostream& operator<<(std::ostream& out, const JavaCall& call) {
    if (call.isStatic) {
        out << "static ";
    } else {
        out << "#" << call.instanceId << ".";
    }
    out << call.method << "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) out << ", ";
        out << Describe(call.args[i]);
    }
    return out << ")";
}

}  // namespace Java
