#include "Velkin/Runtime/Core/Log.h"

#include <vector>

namespace Velkin::Core {

namespace {

// Splits at "::" outside brackets and parentheses.
std::vector<std::string_view> Segments(std::string_view name) {
    std::vector<std::string_view> segments;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
        if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            segments.push_back(name.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    segments.push_back(name.substr(start));
    return segments;
}

// A type the compiler or a tool made up: a closure ("<lambda()>", "<unnamed struct>") or a name
// holding "__" or "`". Only the name counts, not template arguments ("Holder<__int128>").
bool IsMadeUp(std::string_view segment) {
    const std::string_view name = segment.substr(0, segment.find('<'));
    return name.empty() || name.find("__") != std::string_view::npos ||
           name.find('`') != std::string_view::npos;
}

// An instance of a class template: a name followed by its template arguments.
bool IsTemplateInstance(std::string_view segment) {
    return segment.find('<') != std::string_view::npos || segment.find('>') != std::string_view::npos;
}

}  // namespace

std::string Log::TagFromQualifiedName(std::string_view qualifiedName) {
    std::vector<std::string_view> segments = Segments(qualifiedName);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        std::string_view segment = *it;
        // A function's name on the way up ("Setup()") is not a class; an anonymous namespace
        // ("{anonymous}") is none either.
        if (segment.empty() || segment.find('(') != std::string_view::npos || segment.front() == '{')
            continue;
        if (IsMadeUp(segment)) continue;
        // What encloses a class template's instance may be a namespace, which is no class.
        if (IsTemplateInstance(segment)) return {};
        return std::string(segment);
    }
    return {};
}

std::string_view Log::TypeArgumentOf(std::string_view prettyFunction) {
    static constexpr std::string_view kMarker = "T = ";
    size_t start = prettyFunction.find(kMarker);
    if (start == std::string_view::npos) return {};
    start += kMarker.size();
    int depth = 0;
    size_t end = start;
    for (; end < prettyFunction.size(); ++end) {
        char c = prettyFunction[end];
        if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
        if (c == '>' || c == ')' || c == '}') --depth;
        if (c == ']') {
            if (depth == 0) break;
            --depth;
        }
        if (depth == 0 && c == ';') break;
    }
    return prettyFunction.substr(start, end - start);
}

void Log::WriteLine(Engine::LogType type, const std::string& tag, const std::string& text) noexcept {
    try {
        std::string line = "[VelkinSDK] ";
        line += tag;
        line += ": ";
        line += text;
        Engine::Debug::Write(type, line);
    } catch (...) {
        // Logging must never take its caller down.
    }
}

}  // namespace Velkin::Core
