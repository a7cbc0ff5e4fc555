#pragma once

// The UI-string text: "key = text" lines (CR removed). A line without '=' is skipped; the key and
// the text are trimmed of ASCII and Unicode white space; whatever follows a second '=' is not
// part of the text; "<br>" and a literal "\\n" become line breaks. Keys already in the table
// keep their text, so the language's own table read first wins over the fallback.
//
//   std::unordered_map<std::string, std::string> table;
//   Launcher::ParseUIString(assetText, table);
//
// Pure; any thread.

#include <string>
#include <string_view>
#include <unordered_map>

namespace Launcher {

void ParseUIString(std::string_view text, std::unordered_map<std::string, std::string>& table);

}  // namespace Launcher
