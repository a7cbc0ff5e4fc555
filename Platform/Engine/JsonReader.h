#pragma once

// The one reader of outside JSON texts (replies from the Java side, the preferences store,
// settings assets). It differs from a plain parse in two ways that matter for hostile input:
//
// - Depth: a text nested deeper than `kMaxDepth` levels of arrays and objects is refused before
//   any value is built. The JSON library copies deep values recursively, and so does any walk
//   over them, so such a text could otherwise overflow the stack. The check is a lexical pre-scan
//   (brackets outside strings, escapes honoured), cheap enough to run on every text.
// - Errors: a failure is described by its kind and byte position only ("syntax error at byte 17",
//   "number out of range at byte 3"). The library's own messages quote the input, which may
//   carry a token or a DSN, so they never leave this reader.
//
//   std::string problem;
//   std::optional<nlohmann::json> value = Engine::JsonReader::Parse<nlohmann::json>(text, &problem);
//   if (!value) Engine::Debug::LogWarning("settings unreadable: " + problem);
//
// Pure; any thread.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class JsonReader {
public:
    static constexpr std::size_t kMaxDepth = 512;

    // The byte (counted from 1) of the first opening bracket that goes past `maxDepth` levels, or
    // nullopt when the text stays within them. Only brackets outside strings count.
    static std::optional<std::size_t> FindTooDeep(std::string_view text, std::size_t maxDepth = kMaxDepth);

    // One JSON value filling the whole text (white space around it allowed). On failure gives
    // nullopt and, when `problem` is given, a description that never quotes the text.
    template <class J>
    static std::optional<J> Parse(std::string_view text, std::string* problem = nullptr);

    // A fixed description of a JSON library error, from its id (and byte, for parse errors).
    static std::string Describe(const nlohmann::json::exception& error);
    static std::string Describe(int id, std::optional<std::size_t> byte);
};

extern template std::optional<nlohmann::json> JsonReader::Parse<nlohmann::json>(std::string_view,
                                                                                std::string*);
extern template std::optional<nlohmann::ordered_json> JsonReader::Parse<nlohmann::ordered_json>(
    std::string_view, std::string*);

}  // namespace Engine
