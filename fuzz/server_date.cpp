// Date headers of HTTP responses through the launcher's server-date rule. Whatever the text, the
// rule gives a date: the header's instant in local time, or the device's current time.

#include <optional>
#include <string>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/DateTime.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment::Once();
    const std::string text(Fuzz::AsText(data, size));
    const Engine::DateTime date = ready::ServerDate(text);
    const std::optional<Engine::DateTime> parsed =
        Engine::DateTime::TryParse(text, Engine::DateTimeStyles::AssumeUniversal);
    if (!parsed) Fuzz::Check(date == Engine::DateTime::Now(), "an unreadable date is not the current time");
    return 0;
}
