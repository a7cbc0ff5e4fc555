// HTTP dates from response headers. A text that parses is a UTC date that formats as an
// IMF-fixdate, and that fixdate parses back to the same instant.

#include <optional>
#include <string>

#include "Platform/Engine/HttpDate.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment::Once();
    const std::optional<Engine::DateTime> date = Engine::HttpDate::Parse(Fuzz::AsText(data, size));
    if (!date) return 0;
    Fuzz::Check(date->Kind() == Engine::DateTimeKind::Utc, "a parsed HTTP date is not UTC");
    const std::string text = Engine::HttpDate::Format(*date);
    Fuzz::Check(text.size() == 29, "a formatted HTTP date is not an IMF-fixdate");
    const std::optional<Engine::DateTime> again = Engine::HttpDate::Parse(text);
    Fuzz::Check(again.has_value() && again->Ticks() == date->Ticks(),
                "a formatted HTTP date does not read back");
    return 0;
}
