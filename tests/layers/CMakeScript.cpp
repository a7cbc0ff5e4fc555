/*
 * A single forward scan turns CMake text into a flat list of invocations in the order they are
 * written, without evaluating conditions or variables. Between commands it looks for the start of
 * a word. Once a word is followed by an opening parenthesis, an inner loop gathers arguments until
 * that parenthesis closes. The lambdas share the position and the line counter, so a step that may
 * cross a line break goes through advance, or later line numbers would be too low.
 */
#include "tests/layers/CMakeScript.h"

#include <cctype>

namespace Layers {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

std::vector<CMakeScript::Command> CMakeScript::Parse(std::string_view text) {
    std::vector<Command> commands;
    size_t at = 0;
    int line = 1;
    auto advance = [&](size_t count) {
        for (size_t i = 0; i < count && at < text.size(); ++i, ++at) {
            if (text[at] == '\n') ++line;
        }
    };
    // Stops on the line break without consuming it, so that advance still counts that line.
    auto skipComment = [&] {
        while (at < text.size() && text[at] != '\n') ++at;
    };
    while (at < text.size()) {
        char c = text[at];
        if (c == '#') {
            skipComment();
            continue;
        }
        if (!IsNameChar(c)) {
            advance(1);
            continue;
        }
        Command command;
        command.line = line;
        while (at < text.size() && IsNameChar(text[at])) {
            command.name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        // A word with no parenthesis after it is dropped; the scan already stands behind it.
        if (at >= text.size() || text[at] != '(') continue;
        advance(1);
        // Arguments up to the matching parenthesis; nested parentheses belong to the arguments.
        int depth = 1;
        Argument current;
        auto flush = [&] {
            if (!current.text.empty()) command.arguments.push_back(current);
            current = Argument{};
        };
        while (at < text.size() && depth > 0) {
            c = text[at];
            if (c == '#') {
                flush();
                skipComment();
            } else if (c == '"') {
                flush();
                current.line = line;
                advance(1);
                while (at < text.size() && text[at] != '"') {
                    // A backslash is dropped and the next character taken literally, so an escaped
                    // quote does not end the argument.
                    if (text[at] == '\\' && at + 1 < text.size()) {
                        current.text += text[at + 1];
                        advance(2);
                        continue;
                    }
                    current.text += text[at];
                    advance(1);
                }
                advance(1);
                // flush discards empty text, so an empty quoted argument is kept as two quote
                // characters.
                if (current.text.empty()) current.text = "\"\"";
                flush();
            } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                flush();
                advance(1);
            } else if (c == '(' || c == ')') {
                // For NOT (A AND B) the arguments become NOT, (A, AND and B), because inner
                // parentheses stay attached to their neighbours.
                depth += c == '(' ? 1 : -1;
                if (depth > 0) {
                    if (current.text.empty()) current.line = line;
                    current.text += c;
                } else {
                    flush();
                }
                advance(1);
            } else {
                if (current.text.empty()) current.line = line;
                current.text += c;
                advance(1);
            }
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

}  // namespace Layers
