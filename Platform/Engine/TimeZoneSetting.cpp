#include "Platform/Engine/TimeZoneSetting.h"

#include <date/tz.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Platform/Engine/TextUtil.h"

// The rules must come from the system's zoneinfo files, never from a download.
static_assert(USE_OS_TZDB == 1 && HAS_REMOTE_API == 0 && AUTO_DOWNLOAD == 0);

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, DateTime's range; instants beyond it are read
// at its ends, which keeps the calendar arithmetic below far from overflow.
constexpr int64_t kFirstInstant = -62135596800;
constexpr int64_t kLastInstant = 253402300799;
// The zone files list transitions up to this year and leave later ones to a rule the date
// library does not read.
constexpr int kLastListedYear = 2037;

// A zone of the database, or UTC when null.
using Zone = const date::time_zone*;

// The zone of that name with its rules loaded, or nullopt when the database has none.
std::optional<Zone> LoadZone(std::string_view name) {
    try {
        Zone zone = date::locate_zone(name);
        // The rules are read on first use; a name whose file cannot be read fails here.
        zone->get_info(date::sys_seconds{});
        return zone;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The zone TZ names (with or without the leading ':' the C library allows), or the system's
// zone when TZ is unset; UTC when neither is a zone of the database.
Zone MachineZone() {
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name = tz;
        if (name.starts_with(':')) name.remove_prefix(1);
        // A path into the database names the zone of that file.
        static constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo/";
        if (name.starts_with(kZoneFolder)) name.remove_prefix(kZoneFolder.size());
        return name.empty() ? nullptr : LoadZone(name).value_or(nullptr);
    }
    try {
        return date::current_zone();
    } catch (const std::exception&) {
        return nullptr;
    }
}

struct State {
    std::mutex mutex;
    TimeZoneSetting::Mode mode = TimeZoneSetting::Mode::Machine;
    int fixedOffsetSeconds = 0;
    std::string zoneName;
    // The machine's zone as it was when this class was first used.
    const Zone machineZone = MachineZone();
    // The zone of the current mode; null for a fixed offset.
    Zone zone = machineZone;
};

State& GetState() {
    static State state;
    return state;
}

struct LocalFacts {
    int offsetSeconds = 0;
    bool daylight = false;
};

LocalFacts InfoAt(Zone zone, date::sys_seconds instant) {
    const date::sys_info info = zone->get_info(instant);
    return {static_cast<int>(info.offset.count()), info.save != std::chrono::minutes{0}};
}

// Past the listed transitions, a zone that still changed its clocks in the last listed year is
// read in the latest listed year with the same calendar (leap or not, same weekday on 1 January),
// so that rules such as "the last Sunday of March" fall on the same days.
date::sys_seconds InListedYears(Zone zone, date::sys_seconds instant) {
    using namespace date;
    const year_month_day day{floor<days>(instant)};
    if (day.year() <= year{kLastListedYear}) return instant;
    const year last{kLastListedYear};
    const auto offsetOn = [zone](sys_days d) { return zone->get_info(sys_seconds{d}).offset; };
    if (offsetOn(last / January / 15) == offsetOn(last / July / 15)) return instant;

    const sys_days newYear = day.year() / January / 1;
    for (year candidate = last; candidate > last - years{28}; --candidate) {
        const sys_days candidateNewYear = candidate / January / 1;
        if (candidate.is_leap() == day.year().is_leap() && weekday{candidateNewYear} == weekday{newYear}) {
            return instant - (newYear - candidateNewYear);
        }
    }
    return instant;  // Unreachable: 28 years hold every calendar.
}

// Caller holds the mutex.
LocalFacts QueryLocked(const State& state, int64_t utcSeconds) {
    if (state.mode == TimeZoneSetting::Mode::FixedOffset) return {state.fixedOffsetSeconds, false};
    if (state.zone == nullptr) return {};
    const date::sys_seconds instant{
        std::chrono::seconds{std::clamp(utcSeconds, kFirstInstant, kLastInstant)}};
    try {
        return InfoAt(state.zone, InListedYears(state.zone, instant));
    } catch (const std::exception&) {
        // The rules were loaded when the zone was chosen; a later failure reads as UTC.
        return {};
    }
}

bool IsSafeZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        for (char c : component) {
            const bool ok = TextUtil::IsLetter(c) || TextUtil::IsDigit(c) || c == '_' || c == '-' || c == '+';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

void TimeZoneSetting::UseFixedOffset(int minutesEastOfUtc) {
    if (minutesEastOfUtc < -14 * 60 || minutesEastOfUtc > 14 * 60) {
        throw std::out_of_range(
            fmt::format("time-zone offset of {} minutes is outside +/-14 hours", minutesEastOfUtc));
    }
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.mode = Mode::FixedOffset;
    state.fixedOffsetSeconds = minutesEastOfUtc * 60;
    state.zoneName.clear();
    state.zone = nullptr;
}

bool TimeZoneSetting::UseZoneName(std::string_view name) {
    if (!IsSafeZoneName(name)) return false;
    const std::optional<Zone> zone = LoadZone(name);
    if (!zone) return false;
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.mode = Mode::ZoneName;
    state.zoneName = std::string(name);
    state.zone = *zone;
    return true;
}

void TimeZoneSetting::UseMachineZone() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.mode = Mode::Machine;
    state.fixedOffsetSeconds = 0;
    state.zoneName.clear();
    state.zone = state.machineZone;
}

void TimeZoneSetting::ResetForTests() { UseMachineZone(); }

TimeZoneSetting::Mode TimeZoneSetting::CurrentMode() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.mode;
}

std::string TimeZoneSetting::Describe() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    switch (state.mode) {
        case Mode::FixedOffset: {
            const int minutes = state.fixedOffsetSeconds / 60;
            const int magnitude = minutes < 0 ? -minutes : minutes;
            return fmt::format("UTC{}{:02}:{:02}", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
        }
        case Mode::ZoneName:
            return state.zoneName;
        case Mode::Machine:
            break;
    }
    return "machine";
}

int TimeZoneSetting::UtcOffsetSeconds(int64_t utcUnixSeconds) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return QueryLocked(state, utcUnixSeconds).offsetSeconds;
}

bool TimeZoneSetting::IsDaylightSavingTime(int64_t utcUnixSeconds) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return QueryLocked(state, utcUnixSeconds).daylight;
}

int TimeZoneSetting::UtcOffsetSecondsForLocal(int64_t localUnixSeconds) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.mode == Mode::FixedOffset) return state.fixedOffsetSeconds;

    // The offsets in force a day before and a day after bracket any transition near this wall
    // time (zones do not change twice within two days). An offset fits the wall time when the
    // instant it gives has that same offset.
    const LocalFacts before = QueryLocked(state, localUnixSeconds - kSecondsPerDay);
    const LocalFacts after = QueryLocked(state, localUnixSeconds + kSecondsPerDay);
    const LocalFacts candidates[] = {before, after};

    std::optional<LocalFacts> chosen;
    for (const LocalFacts& candidate : candidates) {
        const LocalFacts actual = QueryLocked(state, localUnixSeconds - candidate.offsetSeconds);
        if (actual.offsetSeconds != candidate.offsetSeconds) continue;
        // A wall time that occurs twice fits both; the standard offset wins, as on the original
        // platform, and with two standard offsets the earlier one.
        if (!chosen || (chosen->daylight && !actual.daylight)) chosen = actual;
    }
    if (chosen) return chosen->offsetSeconds;

    // A wall time skipped by a forward jump: read it with the standard offset.
    if (before.daylight && !after.daylight) return after.offsetSeconds;
    return before.offsetSeconds;
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "TimeZoneSetting",
                                       &Engine::TimeZoneSetting::ResetForTests};

}  // namespace
