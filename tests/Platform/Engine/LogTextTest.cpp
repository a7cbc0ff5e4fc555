/*
 * Runs Engine::LogText::Escape over a table of inputs: control bytes must come out as visible
 * escapes, while printable text, UTF-8 bytes and backslashes already present pass through
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/LogText.h"

namespace {

TEST(LogTextTest, EscapesControlCharactersAndKeepsEverythingElse) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The NUL row passes length 8, because a bare literal would end at the NUL.
    const Case cases[] = {
        {"plain name", "plain name"},
        {"a\nb", "a\\nb"},
        {"a\r\nWARNING: forged", "a\\r\\nWARNING: forged"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {"\x01\x1f", "\\x01\\x1f"},
        {"caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"already \\n spelled", "already \\n spelled"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(Engine::LogText::Escape(c.text), c.escaped);
    }
}

}  // namespace
