#pragma once

// The launcher's light JSON tree reader, for the small documents it fetches (the remote
// configuration, the store-update document). It reads the way those documents are meant to be
// read, which is not the way a general JSON library reads:
//   - a string value is the raw text between its quotes: escape sequences are checked for form
//     but not resolved, so the two characters backslash and n stay two characters;
//   - member lookup is exact and case-sensitive on the raw key text, and the first member with a
//     key wins over later duplicates;
//   - the integer read of a number token gives its value only when the token has neither a
//     fraction nor an exponent; every other value reads as 0. A token beyond the 32-bit range
//     raises std::out_of_range, so that a caller never mistakes it for some other number.
//
//   std::optional<LightJson> document = LightJson::Parse(text);
//   if (document && document->Root().IsObject()) {
//       std::optional<LightJson::Value> code = document->Root().Member("code");
//       std::string ip = document->Root().GetString("ip");
//   }
//
// Hostile input: the parse is iterative and refuses a document nested deeper than kMaxDepth
// arrays and objects, so no depth of input ever recurses. The tree is a flat list of nodes
// inside the document, so destroying it does not recurse either.
//
// A Value borrows its document: it must not outlive it, nor be used after the document moved.
// Pure; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LightJson {
    struct Node;

public:
    enum class Type : uint8_t { Null, Boolean, Number, String, Array, Object };

    static constexpr std::size_t kMaxDepth = 512;

    class Value {
    public:
        Type type() const;
        bool IsObject() const { return type() == Type::Object; }
        bool IsArray() const { return type() == Type::Array; }
        bool IsString() const { return type() == Type::String; }

        // The raw text between the quotes of a string value; "" for any other value.
        std::string_view RawString() const;
        // The value of a boolean; false for any other value.
        bool Boolean() const;
        // The integer of a number token written without fraction or exponent; 0 for any other
        // value. Raises std::out_of_range when the token does not fit in 32 bits.
        int32_t Int() const;

        // The first member of an object with exactly this raw key; nullopt for a missing key or
        // when this is not an object.
        std::optional<Value> Member(std::string_view key) const;
        // The raw string of a member; "" when it is missing or not a string.
        std::string GetString(std::string_view key) const;
        // The elements of an array or the member values of an object, in document order.
        std::vector<Value> Items() const;
        // The raw key of an object's member; "" for a value that is not one.
        std::string_view Key() const;

    private:
        friend class LightJson;
        Value(const LightJson* document, uint32_t index) : document_(document), index_(index) {}
        const Node& node() const;

        const LightJson* document_;
        uint32_t index_;
    };

    // The document, or nullopt when the text is not one JSON value (white space around it
    // allowed) or is nested deeper than kMaxDepth.
    static std::optional<LightJson> Parse(std::string_view text);

    Value Root() const { return Value(this, 0); }
    // The deepest nesting of arrays and objects in the document (0 for a scalar).
    std::size_t Depth() const { return depth_; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Node {
        Type type = Type::Null;
        // The boolean's value, or whether a number token is an integer token.
        bool flag = false;
        // The raw text of a string or number, and the raw key of an object member, as offsets
        // into text_.
        uint32_t begin = 0;
        uint32_t length = 0;
        uint32_t keyBegin = 0;
        uint32_t keyLength = 0;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
    };

    class Parser;

    std::string_view Slice(uint32_t begin, uint32_t length) const {
        return std::string_view(text_).substr(begin, length);
    }

    std::string text_;
    std::vector<Node> nodes_;
    std::size_t depth_ = 0;
};
