#pragma once

// The network clients' settings: the CA bundle that verifies servers, and the time-outs. The
// defaults are the deployment's; tests point the CA bundle at their own test CA and shorten a
// time-out when the time-out is what they test.
//
//   Net::NetSettings settings = Net::NetSettings::Current();
//   settings.caBundlePath = ca.string();
//   Net::NetSettings::Set(settings);
//
// Certificate and host-name verification are not settings: they are always on. A request reads
// the settings when it is sent. Main thread only.

#include <string>

namespace Net {

struct NetSettings {
    // A PEM file of trusted roots; empty uses the system's store.
    std::string caBundlePath;
    // Connecting (TCP and TLS) may take this long.
    long connectTimeoutSeconds = 15;
    // A streaming transfer that moves fewer than `lowSpeedLimitBytesPerSecond` bytes per second
    // for this long fails.
    long lowSpeedTimeSeconds = 30;
    long lowSpeedLimitBytesPerSecond = 1;
    // Redirects followed before a request fails.
    long maxRedirects = 10;
    // The launcher's small GET (a document or a version file, first over the streaming client)
    // gives its first attempt this long, on the engine's unscaled clock, before it tries its
    // fallback: the low-speed rule alone lets a server that sends a byte now and then hold a
    // request for ever.
    long smallGetDeadlineSeconds = 30;

    static const NetSettings& Current();
    static void Set(NetSettings settings);
    // Back to the defaults.
    static void ResetForTests();
};

}  // namespace Net
