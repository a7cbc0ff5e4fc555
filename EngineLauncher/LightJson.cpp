/*
 * Parses JSON in one pass into a flat list of nodes joined by index, and reads values back from
 * that list. Parse copies the text into the document and lets Parser fill the nodes; strings,
 * numbers and keys are kept as offsets into that copy. A Value names one node of a document and
 * follows the firstChild and nextSibling links to reach members and items. Number tokens are
 * converted only when asked for, and string escapes are checked but never decoded.
 */
#include "EngineLauncher/LightJson.h"

#include <charconv>
#include <stdexcept>

#include "Platform/Engine/TextUtil.h"

namespace {

using Engine::TextUtil;

constexpr bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// One pass over the text with an explicit stack of open containers: the nesting of the input
// never becomes nesting of calls.
class LightJson::Parser {
public:
    explicit Parser(LightJson& document) : doc_(document), text_(document.text_) {}

    // For {"a":[1,2]} the nodes are 0 the object, 1 the array, 2 and 3 the numbers. Node 0 has
    // first child 1, node 1 has first child 2, and node 2 has next sibling 3. Each closing bracket
    // pops one container, and the run ends once none is open.
    bool Run() {
        // Offsets and node indices are 32-bit and kNone marks the absence of a node. A node takes
        // at least one character, so this limit keeps both below the marker.
        if (text_.size() >= kNone) return false;
        State state = State::Value;
        for (;;) {
            SkipSpace();
            switch (state) {
                case State::Value:
                case State::ValueOrClose:
                    // A closing bracket is accepted here only directly after the opening one.
                    // After a comma the state is plain Value, so [] parses and [1,] does not; Key
                    // and KeyOrClose do the same for objects.
                    if (state == State::ValueOrClose && Peek() == ']') {
                        ++pos_;
                        Close();
                        state = State::AfterValue;
                        break;
                    }
                    if (!ReadValue(state)) return false;
                    break;
                case State::KeyOrClose:
                case State::Key:
                    if (state == State::KeyOrClose && Peek() == '}') {
                        ++pos_;
                        Close();
                        state = State::AfterValue;
                        break;
                    }
                    // The key waits in keyBegin_ and keyLength_ until Add stores it. No other key
                    // can be read in between, since a nested object is added before its own keys
                    // begin.
                    if (Peek() != '"' || !ReadString(keyBegin_, keyLength_)) return false;
                    state = State::Colon;
                    break;
                case State::Colon:
                    if (Peek() != ':') return false;
                    ++pos_;
                    state = State::Value;
                    break;
                case State::AfterValue:
                    // With nothing open the root is complete, and only white space may have
                    // followed it: "1 2" is refused.
                    if (open_.empty()) return pos_ == text_.size();
                    if (Peek() == ',') {
                        ++pos_;
                        state = IsObjectOpen() ? State::Key : State::Value;
                    } else if (Peek() == (IsObjectOpen() ? '}' : ']')) {
                        ++pos_;
                        Close();
                    } else {
                        return false;
                    }
                    break;
            }
        }
    }

private:
    enum class State { Value, ValueOrClose, KeyOrClose, Key, Colon, AfterValue };

    // Remembering the last child lets Add append a sibling without walking the chain.
    struct Open {
        uint32_t node;
        uint32_t lastChild;
    };

    // The end of the text reads as a zero character, which no state accepts, so a truncated text
    // fails without separate bounds checks.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void SkipSpace() {
        while (pos_ < text_.size() && IsJsonSpace(text_[pos_])) ++pos_;
    }

    bool IsObjectOpen() const { return doc_.nodes_[open_.back().node].type == Type::Object; }

    // Adds a node under the innermost open container (or as the root), with the key read last
    // when that container is an object.
    uint32_t Add(Node node) {
        const auto index = static_cast<uint32_t>(doc_.nodes_.size());
        if (!open_.empty()) {
            Open& parent = open_.back();
            if (IsObjectOpen()) {
                node.keyBegin = keyBegin_;
                node.keyLength = keyLength_;
            }
            if (parent.lastChild == kNone) {
                // Nodes are reached by index each time, because the push_back below may move the
                // whole list.
                doc_.nodes_[parent.node].firstChild = index;
            } else {
                doc_.nodes_[parent.lastChild].nextSibling = index;
            }
            parent.lastChild = index;
        }
        doc_.nodes_.push_back(node);
        return index;
    }

    void Close() { open_.pop_back(); }

    bool ReadValue(State& state) {
        const char c = Peek();
        Node node;
        if (c == '{' || c == '[') {
            // Only containers count towards the depth, so a number or string is still accepted
            // inside the deepest one allowed.
            if (open_.size() >= kMaxDepth) return false;
            ++pos_;
            node.type = c == '{' ? Type::Object : Type::Array;
            // The node is added before it is pushed as open; the other way round it would be
            // linked as its own child.
            const uint32_t index = Add(node);
            open_.push_back(Open{index, kNone});
            // This records the deepest nesting reached, so closing a container does not lower it.
            if (open_.size() > doc_.depth_) doc_.depth_ = open_.size();
            state = c == '{' ? State::KeyOrClose : State::ValueOrClose;
            return true;
        }
        if (c == '"') {
            node.type = Type::String;
            if (!ReadString(node.begin, node.length)) return false;
        } else if (c == '-' || TextUtil::IsDigit(c)) {
            node.type = Type::Number;
            if (!ReadNumber(node)) return false;
        } else if (ReadWord("true")) {
            node.type = Type::Boolean;
            node.flag = true;
        } else if (ReadWord("false")) {
            node.type = Type::Boolean;
        } else if (ReadWord("null")) {
            node.type = Type::Null;
        } else {
            return false;
        }
        Add(node);
        state = State::AfterValue;
        return true;
    }

    // Only the leading characters are compared. In truex the word matches, and the left-over x is
    // then refused by the AfterValue state.
    bool ReadWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // A string at the opening quote: checks its escapes and gives the raw text between the quotes.
    bool ReadString(uint32_t& begin, uint32_t& length) {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                begin = static_cast<uint32_t>(start);
                length = static_cast<uint32_t>(pos_ - start);
                ++pos_;
                return true;
            }
            // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text,
            // would be negative and look like control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (pos_ + 1 >= text_.size()) return false;
                const char escaped = text_[pos_ + 1];
                if (escaped == 'u') {
                    // The position is still at the backslash, so the escape needs six characters:
                    // the backslash, the u and four hexadecimal digits.
                    if (pos_ + 6 > text_.size()) return false;
                    for (std::size_t i = pos_ + 2; i < pos_ + 6; ++i) {
                        if (!TextUtil::IsHexDigit(text_[i])) return false;
                    }
                    pos_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) return false;
                // Both characters are skipped together, so an escaped quote does not end the
                // string and an escaped backslash does not escape what follows it.
                pos_ += 2;
                continue;
            }
            ++pos_;
        }
        return false;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool ReadNumber(Node& node) {
        const std::size_t start = pos_;
        if (Peek() == '-') ++pos_;
        // A leading zero stands alone. For 012 the token is just 0, and the 1 behind it makes the
        // parse fail in AfterValue.
        if (Peek() == '0') {
            ++pos_;
        } else if (TextUtil::IsDigit(Peek())) {
            SkipDigits();
        } else {
            return false;
        }
        // The flag records how the number is written, not its value: 1.0 and 1e2 are not integers
        // here, and Int gives 0 for them. In a Boolean node the same field holds the truth value.
        bool integer = true;
        if (Peek() == '.') {
            ++pos_;
            if (!TextUtil::IsDigit(Peek())) return false;
            SkipDigits();
            integer = false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!TextUtil::IsDigit(Peek())) return false;
            SkipDigits();
            integer = false;
        }
        node.begin = static_cast<uint32_t>(start);
        node.length = static_cast<uint32_t>(pos_ - start);
        node.flag = integer;
        return true;
    }

    void SkipDigits() {
        while (TextUtil::IsDigit(Peek())) ++pos_;
    }

    LightJson& doc_;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Open> open_;
    uint32_t keyBegin_ = 0;
    uint32_t keyLength_ = 0;
};

// The parser views the document's own copy, so the caller's text may go away afterwards. A failed
// run drops the half-built document.
std::optional<LightJson> LightJson::Parse(std::string_view text) {
    LightJson document;
    document.text_.assign(text);
    Parser parser(document);
    if (!parser.Run()) return std::nullopt;
    return document;
}

const LightJson::Node& LightJson::Value::node() const { return document_->nodes_[index_]; }

LightJson::Type LightJson::Value::type() const { return node().type; }

// The slice is the text as written: a\nb comes back as four characters. The view points into the
// document's text and must not outlive it.
std::string_view LightJson::Value::RawString() const {
    if (type() != Type::String) return {};
    return document_->Slice(node().begin, node().length);
}

bool LightJson::Value::Boolean() const { return type() == Type::Boolean && node().flag; }

int32_t LightJson::Value::Int() const {
    if (type() != Type::Number || !node().flag) return 0;
    const std::string_view token = document_->Slice(node().begin, node().length);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The token is known to be a well-formed integer, so the exception means that it does not fit:
    // 2147483647 is returned, 2147483648 throws.
    if (error != std::errc() || end != token.data() + token.size()) {
        throw std::out_of_range("integer out of range");
    }
    return value;
}

// The search is linear in text order, so the first of two equal keys wins. Keys are compared as
// written, with their escapes undecoded.
std::optional<LightJson::Value> LightJson::Value::Member(std::string_view key) const {
    if (!IsObject()) return std::nullopt;
    for (uint32_t child = node().firstChild; child != kNone; child = document_->nodes_[child].nextSibling) {
        const Node& member = document_->nodes_[child];
        if (document_->Slice(member.keyBegin, member.keyLength) == key) return Value(document_, child);
    }
    return std::nullopt;
}

// A missing member, a member that is not a string and an empty string all give the same empty
// result.
std::string LightJson::Value::GetString(std::string_view key) const {
    const std::optional<Value> member = Member(key);
    return member ? std::string(member->RawString()) : std::string();
}

// This works for objects too, giving the member values in text order, and Key then names each one.
std::vector<LightJson::Value> LightJson::Value::Items() const {
    std::vector<Value> items;
    for (uint32_t child = node().firstChild; child != kNone; child = document_->nodes_[child].nextSibling) {
        items.push_back(Value(document_, child));
    }
    return items;
}

std::string_view LightJson::Value::Key() const { return document_->Slice(node().keyBegin, node().keyLength); }
