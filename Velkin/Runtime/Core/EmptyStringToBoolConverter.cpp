/*
 * Reads a JSON boolean or a text into a bool, treating an empty text as false and throwing for
 * whatever it cannot interpret.
 */
#include "Velkin/Runtime/Core/EmptyStringToBoolConverter.h"

#include "Platform/Engine/TextUtil.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"

namespace Velkin::Core {

namespace {

std::string LowerTrimmed(const std::string& text) {
    std::string result(Engine::TextUtil::Trim(text));
    for (char& c : result) {
        // Only ASCII letters are folded, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace

bool EmptyStringToBoolConverter::Read(const nlohmann::ordered_json& token, const std::string& /*path*/) {
    if (token.is_boolean()) return token.get<bool>();
    if (token.is_string()) {
        const std::string& text = token.get_ref<const std::string&>();
        // Tested before trimming: "" is false, but "  " trims to an empty word, matches neither
        // word and throws.
        if (text.empty()) return false;
        const std::string word = LowerTrimmed(text);
        if (word == "true") return true;
        if (word == "false") return false;
    }
    throw JsonReaderException(kUnexpectedToken);
}

}  // namespace Velkin::Core
