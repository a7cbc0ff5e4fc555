/*
 * Measures an interval by comparing the current clock reading with a stored base time; nothing
 * runs between polls. Startup sets the base, ToNextTime moves it forward, and TimeOver clears it.
 * The pass and remain queries derive their answers from the same two numbers and change nothing.
 */
#include "ThirdParty/Util/CBaseTimer.h"

#include "Platform/Engine/Time.h"

namespace ThirdParty {

CBaseTimer::CBaseTimer() : m_fInterval(0), m_tBaseTime(0), m_bRealTime(true) {}

float CBaseTimer::Now() const {
    return static_cast<float>(m_bRealTime ? Engine::Time::unscaledTime() : Engine::Time::time());
}

void CBaseTimer::Update() {
    const float now = Now();
    m_tBaseTime = now <= 0 ? 1.0f : now;
}

void CBaseTimer::Startup(float fSecond) {
    m_fInterval = fSecond;
    Update();
}

void CBaseTimer::Startup(float fSecond, bool bRealTime) {
    m_fInterval = fSecond;
    m_bRealTime = bRealTime;
    Update();
}

// A cleared timer has base and interval 0, so this is true for it at any reading from 0 up.
// ToNextTime and TimeOver therefore test IsActive first.
bool CBaseTimer::IsTimeOut() const { return Now() >= m_tBaseTime + m_fInterval; }

bool CBaseTimer::ToNextTime() {
    if (!IsActive() || !IsTimeOut()) return false;
    // The new period starts at the poll, so lateness is not made up: with base 10 and interval 1,
    // a poll at 11.25 makes the next expiry 12.25, not 12.
    Update();
    return true;
}

bool CBaseTimer::TimeOver() {
    if (!IsActive() || !IsTimeOut()) return false;
    Clear();
    return true;
}

void CBaseTimer::ToTimeOver() {
    if (!IsActive()) return;
    const float base = Now() - m_fInterval;
    m_tBaseTime = base <= 0 ? 1.0f : base;
}

// The clock choice survives, so a later Startup with only an interval uses the same clock.
void CBaseTimer::Clear() {
    m_fInterval = 0;
    m_tBaseTime = 0;
}

bool CBaseTimer::IsActive() const { return m_tBaseTime != 0; }

float CBaseTimer::GetInterval() const { return m_fInterval; }

float CBaseTimer::LimitToInterval(float value) const {
    if (value < 0) return 0;
    if (value > m_fInterval) return m_fInterval;
    return value;
}

float CBaseTimer::GetPass() const {
    if (!IsActive()) return 0;
    return LimitToInterval(Now() - m_tBaseTime);
}

float CBaseTimer::GetRemain() const {
    if (!IsActive()) return 0;
    return LimitToInterval(m_fInterval - (Now() - m_tBaseTime));
}

// An inactive or zero-length timer counts as finished, which also avoids dividing by zero. With
// base 10, interval 4 and a reading of 11, this gives 0.25 and GetRemainPrecent 0.75.
float CBaseTimer::GetPassPrecent() const {
    if (!IsActive() || m_fInterval == 0) return 1;
    return GetPass() / m_fInterval;
}

float CBaseTimer::GetRemainPrecent() const {
    if (!IsActive() || m_fInterval == 0) return 0;
    return GetRemain() / m_fInterval;
}

}  // namespace ThirdParty
