#pragma once

// A polled interval timer on the engine's clock: the unscaled time since app start (the
// default, unaffected by the time scale) or the scaled game time. The owner starts it with an
// interval in seconds and asks it, usually once per frame, whether the interval ran out; it
// never calls back.
//
//   CBaseTimer tick;
//   tick.Startup(1.0f);                       // unscaled clock
//   every frame: if (tick.ToNextTime()) { one second passed; the next period starts now }
//
//   CBaseTimer once;
//   once.Startup(3.0f, false);                // scaled game time
//   every frame: if (once.TimeOver()) { fired once; the timer is inactive again }
//
// A timer is active while its base time is not 0. A start stores the clock reading, or 1 when
// that reading is 0 or less, so an active timer never holds 0. Values are 32-bit floats, as the
// engine's clock readings are handed to game code. Pass and remain are kept within 0 and the
// interval (a value below 0 gives 0, else one above the interval gives the interval), which is
// also well defined for a negative interval.
//
// Main thread only; owned by whoever creates it.

namespace ThirdParty {

class CBaseTimer {
public:
    CBaseTimer();

    // Sets the interval and starts now; the clock choice stays.
    void Startup(float fSecond);
    void Startup(float fSecond, bool bRealTime);

    // now >= base time + interval; does not look at whether the timer is active.
    bool IsTimeOut() const;
    // Active and timed out: the next period starts now, and true.
    bool ToNextTime();
    // Active and timed out: the timer is cleared, and true.
    bool TimeOver();
    // Makes an active timer expire at its next check, keeping the interval.
    void ToTimeOver();
    void Clear();

    bool IsActive() const;
    float GetInterval() const;
    float GetPass() const;
    float GetRemain() const;
    // Fractions from 0 to 1 (not percentages).
    float GetPassPrecent() const;
    float GetRemainPrecent() const;

private:
    float Now() const;
    void Update();
    // The value limited to 0..interval: below 0 gives 0, else above the interval gives it.
    float LimitToInterval(float value) const;

    float m_fInterval = 0;
    float m_tBaseTime = 0;
    bool m_bRealTime = true;
};

}  // namespace ThirdParty
