#pragma once

// The one libcurl multi handle of the process, pumped by the player in frame phase 4. Both
// clients register their transfers here; each frame the pump lets libcurl move data, notes the
// transfers libcurl finished, and then runs each transfer's `deliver` step, in which the clients
// run their completion, progress and fragment callbacks. Nothing is delivered inside a send: a
// transfer added during a frame is first delivered by a later pump.
//
//   Net::NetworkPump::Instance().Add(transfer);   // the clients do this in Send
//   tests: while (!done) { player.Step(dt); Net::NetworkPump::WaitForActivity(20); }
//
// A `deliver` step that raises is written to the engine log at exception level and the pump goes
// on with the next transfer. `ResetForTests` aborts every transfer without a callback and frees
// every libcurl handle (and libcurl's global state), so a test program ends with nothing leaked.
//
// Threading: main thread only.

#include <curl/curl.h>

#include <memory>
#include <vector>

#include "Platform/Net/CurlTransfer.h"

namespace Net {

class NetworkPump {
public:
    static NetworkPump& Instance();

    // Starts the transfer: it is handed to libcurl now and moves at the next pump.
    void Add(std::shared_ptr<CurlTransfer> transfer);
    // Stops the transfer at once; its `deliver` step never runs again. Unknown transfers are ignored.
    void Remove(const CurlTransfer* transfer);

    // One frame's work; the player calls it through the pump it registers on first use.
    void Pump();

    bool HasTransfers() const { return !transfers_.empty(); }
    size_t TransferCount() const { return transfers_.size(); }

    // Waits until one of the transfers' sockets has something to do, libcurl's next time-out is
    // due, or `milliseconds` passed. Returns at once when no transfer is registered. For harnesses
    // that step frames while the network works; never call it from a frame.
    static void WaitForActivity(int milliseconds);

    static void ResetForTests();

    // libcurl's global set-up, once until the next reset; every easy handle is made after it.
    void InitLibrary();

private:
    NetworkPump() = default;
    ~NetworkPump();
    void EnsureStarted();
    void Shutdown();

    CURLM* multi_ = nullptr;
    int pumpId_ = 0;
    bool globalInit_ = false;
    std::vector<std::shared_ptr<CurlTransfer>> transfers_;
};

}  // namespace Net
