/*
 * Parsing runs in two stages: a bracket scan refuses text that nests too deeply, then the
 * library's event parser drives a builder that fills the root value and records the first error. A
 * failure surfaces either in that record or as a thrown library exception, and both are turned
 * into fixed wording.
 */
#include "Platform/Engine/JsonReader.h"

#include <fmt/format.h>

#include <utility>

namespace Engine {

namespace {

// The library's tree builder, told not to throw, remembering the first error's id and position
// instead of its message.
template <class J>
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
public:
    explicit TreeBuilder(J& root) : nlohmann::detail::json_sax_dom_parser<J>(root, false) {}

    // A template because the parser also reports a number too large for a double, such as 1e999,
    // through this call, with an out_of_range exception instead of a parse_error.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& lastToken, const Exception& error) {
        if (!failed_) {
            failed_ = true;
            id_ = error.id;
            byte_ = position;
        }
        // The base returns false here, which stops the parse.
        return nlohmann::detail::json_sax_dom_parser<J>::parse_error(position, lastToken, error);
    }

    bool failed() const { return failed_; }
    int id() const { return id_; }
    std::size_t byte() const { return byte_; }

private:
    bool failed_ = false;
    int id_ = 0;
    std::size_t byte_ = 0;
};

}  // namespace

std::optional<std::size_t> JsonReader::FindTooDeep(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so in "a\"[" the inner quote does not end the
                // string and the bracket stays uncounted. A backslash at the very end just ends
                // the loop.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The index is zero-based and the result is not: with a limit of 2, the text [[[ gives
            // 3.
            if (++depth > maxDepth) return i + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Guarded by the depth test above, since a stray closing bracket would wrap the
            // unsigned count. Bracket kinds are not matched here; malformed text is left to the
            // parser.
            --depth;
        }
    }
    return std::nullopt;
}

std::string JsonReader::Describe(int id, std::optional<std::size_t> byte) {
    std::string_view kind;
    switch (id) {
        case 101:
            kind = "syntax error";
            break;
        case 102:
        case 103:
            kind = "invalid escape in a string";
            break;
        case 406:
            kind = "number out of range";
            break;
        default:
            if (id >= 300 && id < 400) {
                kind = "value of the wrong type";
            } else {
                kind = "unreadable JSON";
            }
            break;
    }
    if (!byte) return std::string(kind);
    return fmt::format("{} at byte {}", kind, *byte);
}

std::string JsonReader::Describe(const nlohmann::json::exception& error) {
    if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
        return Describe(error.id, parse->byte);
    }
    return Describe(error.id, std::nullopt);
}

template <class J>
std::optional<J> JsonReader::Parse(std::string_view text, std::string* problem) {
    if (std::optional<std::size_t> byte = FindTooDeep(text)) {
        if (problem) *problem = fmt::format("nested deeper than {} levels at byte {}", kMaxDepth, *byte);
        return std::nullopt;
    }
    J root;
    TreeBuilder<J> builder(root);
    bool parsed = false;
    try {
        parsed = J::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& error) {
        if (problem) *problem = Describe(error);
        return std::nullopt;
    }
    if (!parsed || builder.failed()) {
        if (problem) *problem = Describe(builder.id(), builder.byte());
        return std::nullopt;
    }
    return std::optional<J>(std::move(root));
}

// The template body is visible only here, so another JSON type needs its own instantiation to
// link.
template std::optional<nlohmann::json> JsonReader::Parse<nlohmann::json>(std::string_view, std::string*);
template std::optional<nlohmann::ordered_json> JsonReader::Parse<nlohmann::ordered_json>(std::string_view,
                                                                                         std::string*);

}  // namespace Engine
