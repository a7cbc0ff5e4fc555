#include "Platform/Engine/TimeZoneSetting.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct State {
    std::mutex mutex;
    TimeZoneSetting::Mode mode = TimeZoneSetting::Mode::Machine;
    int fixedOffsetSeconds = 0;
    std::string zoneName;
    // The TZ variable as the process had it before this class changed anything.
    std::optional<std::string> originalTz;

    State() {
        if (const char* tz = std::getenv("TZ")) originalTz = tz;
    }
};

State& GetState() {
    static State state;
    return state;
}

void RestoreOriginalTz(const State& state) {
    if (state.originalTz) {
        setenv("TZ", state.originalTz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

struct LocalFacts {
    int offsetSeconds = 0;
    bool daylight = false;
};

// Caller holds the mutex.
LocalFacts QueryLocked(const State& state, int64_t utcSeconds) {
    if (state.mode == TimeZoneSetting::Mode::FixedOffset) return {state.fixedOffsetSeconds, false};
    // tzset is cheap when TZ has not changed, and keeps us right if other code changed it.
    tzset();
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return {};
    return {static_cast<int>(tm.tm_gmtoff), tm.tm_isdst > 0};
}

bool IsSafeZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        for (char c : component) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-' || c == '+';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsZoneFile(std::string_view name) {
    const char* dir = std::getenv("TZDIR");
    const std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + std::string(name);
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    if (!file.read(magic, sizeof magic)) return false;
    return std::string_view(magic, sizeof magic) == "TZif";
}

}  // namespace

void TimeZoneSetting::UseFixedOffset(int minutesEastOfUtc) {
    if (minutesEastOfUtc < -14 * 60 || minutesEastOfUtc > 14 * 60) {
        throw std::out_of_range(fmt::format("time-zone offset of {} minutes is outside +/-14 hours", minutesEastOfUtc));
    }
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.mode == Mode::ZoneName) RestoreOriginalTz(state);
    state.mode = Mode::FixedOffset;
    state.fixedOffsetSeconds = minutesEastOfUtc * 60;
    state.zoneName.clear();
}

bool TimeZoneSetting::UseZoneName(std::string_view name) {
    if (!IsSafeZoneName(name) || !IsZoneFile(name)) return false;
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.mode = Mode::ZoneName;
    state.zoneName = std::string(name);
    setenv("TZ", state.zoneName.c_str(), 1);
    tzset();
    return true;
}

void TimeZoneSetting::UseMachineZone() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.mode == Mode::ZoneName) RestoreOriginalTz(state);
    state.mode = Mode::Machine;
    state.fixedOffsetSeconds = 0;
    state.zoneName.clear();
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
