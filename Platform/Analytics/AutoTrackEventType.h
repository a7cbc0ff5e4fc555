#pragma once

// Bits of the analytics client's automatic-tracking mask (AnalyticsClient::EnableAutoTrack).
// The values are the client's own wire numbers, so a mask can be passed on as a plain integer.
//
//   client.EnableAutoTrack(Analytics::AutoTrackEventType::ALL);

namespace Analytics {

struct AutoTrackEventType {
    static constexpr int NONE = 0;
    static constexpr int APP_START = 1;
    static constexpr int APP_END = 2;
    static constexpr int APP_CRASH = 16;
    static constexpr int APP_INSTALL = 32;
    static constexpr int APP_SCENE_LOAD = 64;
    static constexpr int APP_SCENE_UNLOAD = 128;
    // Every kind above: 243.
    static constexpr int ALL =
        APP_START | APP_END | APP_CRASH | APP_INSTALL | APP_SCENE_LOAD | APP_SCENE_UNLOAD;
};

}  // namespace Analytics
