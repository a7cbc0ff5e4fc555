#pragma once

// HTTP dates (the Date, Last-Modified and Expires headers), in the three forms that the HTTP
// standard has recipients accept:
//   IMF-fixdate  "Sun, 06 Nov 1994 08:49:37 GMT"   (the one senders should use)
//   RFC 850      "Sunday, 06-Nov-94 08:49:37 GMT"  (obsolete; two-digit year)
//   asctime      "Sun Nov  6 08:49:37 1994"        (obsolete; day padded with a blank)
// Names are matched exactly as the grammar spells them (case-sensitive). The day name must be
// a real one of the form, but it is not checked against the date, as browsers and common HTTP
// clients do not either. A two-digit year is the most recent year with those digits that is
// not more than 50 years after the current year (by DateTime::UtcNow). Fields out of range (a
// 31 November, hour 24, second 60) and any other text give nullopt. Blanks and tabs around the
// value are ignored.
//
//   std::optional<Engine::DateTime> date = Engine::HttpDate::Parse(header);  // Kind Utc
//   std::string text = Engine::HttpDate::Format(Engine::DateTime::UtcNow());
//
// Pure functions (Parse reads the clock only for two-digit years); safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/DateTime.h"

namespace Engine {

class HttpDate {
public:
    // A UTC DateTime, or nullopt when the text is not an HTTP date.
    static std::optional<DateTime> Parse(std::string_view text);
    // The IMF-fixdate of the instant (a Local or Unspecified value is converted from local time).
    static std::string Format(const DateTime& value);
};

}  // namespace Engine
