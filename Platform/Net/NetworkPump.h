#pragma once

// The one libcurl multi handle of the process, pumped by the player in frame phase 4. Both
// clients register their transfers here; each frame the pump lets libcurl move data, again and
// again while it moved something and the frame's budget (4 ms of real time) lasts, notes
// the transfers libcurl finished, runs each transfer's `stream` step after every pass (the
// streaming client's fragment callbacks), and then runs each transfer's `deliver` step once, in
// which the clients run their remaining fragment, progress and completion callbacks. So a request
// reports progress at most once a frame, and what a frame moves is handed over as it comes
// rather than held. Nothing is delivered inside a send: a transfer added during a frame is first
// delivered by a later pump.
//
// A streamed transfer (CurlTransfer::Options::ownThread) is read by a thread of its own rather
// than in this multi handle: the pump takes what its reader found (`Collect`) in each pass, as it
// notes the ends libcurl reports for the others, and hands it over in the same steps. Within the
// budget the pump waits a little for a reader's next piece when a pass moved nothing; a wait that
// brings nothing ends the pump.
//
// Between frames the host reads ahead in place of its sleep: `ReadAhead` waits on the transfers'
// sockets until the next frame is due and lets libcurl fill the transfers' buffers and finish
// transfers (and takes what the readers found), but runs no client step; the next pump hands over
// what was read. A streamed transfer holds at most its bound (CurlTransfer::kStreamBodyLimit) and then pauses itself; the
// pump resumes it once its fragments are handed over. A paused transfer does not count as
// stalled: libcurl leaves a paused transfer out of its low-speed check.
//
//   Net::NetworkPump::Instance().Add(transfer);   // the clients do this in Send
//   host:  player.Step(dt); ...; Net::NetworkPump::Instance().ReadAhead(nextFrame);
//   tests: while (!done) { player.Step(dt); Net::NetworkPump::WaitForActivity(20); }
//
// A `deliver` step that raises is written to the engine log at exception level and the pump goes
// on with the next transfer. `ResetForTests` aborts every transfer without a callback and frees
// every libcurl handle (and libcurl's global state), so a test program ends with nothing leaked.
//
// Threading: main thread only; every client step runs here. libcurl's own callbacks run inside
// the pump and inside `ReadAhead`, and for a streamed transfer on its reader thread (which copies
// bytes and header lines only, and wakes this multi handle when it has news); of them only the
// certificate check reaches outside code, and the certificate policy may be asked at any moment
// from any thread. Removing a streamed transfer joins its reader.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Net/CurlTransfer.h"

namespace Net {

class NetworkPump {
public:
    static NetworkPump& Instance();

    // The share of a frame the pump may spend letting libcurl move data again: a quarter of a
    // 60 Hz frame, counted from the end of the first pass (which hands over what was read ahead
    // between frames). A pass that moved nothing ends the frame's pump sooner.
    static constexpr std::chrono::microseconds kFrameBudget{4000};
    // Another budget, for a host whose frames are longer or shorter; tests that look at what one
    // frame hands over set a long one, so that the machine's speed plays no part. Back to
    // kFrameBudget at the reset.
    void SetFrameBudget(std::chrono::microseconds budget) { frameBudget_ = budget; }
    std::chrono::microseconds frameBudget() const { return frameBudget_; }

    // Starts the transfer: it is handed to libcurl now and moves at the next pump.
    void Add(std::shared_ptr<CurlTransfer> transfer);
    // Stops the transfer at once; its `deliver` step never runs again. Unknown transfers are ignored.
    void Remove(const CurlTransfer* transfer);

    // One frame's work; the player calls it through the pump it registers on first use.
    void Pump();

    // Until `until`, waits on the transfers' sockets and lets libcurl move data into the
    // transfers' buffers and finish transfers, running no client step: every callback still runs
    // in the next Pump. Returns at `until`; with no transfer to move (none, all finished or all
    // paused at their bound) it sleeps until then. For the host's frame loop, between frames.
    void ReadAhead(std::chrono::steady_clock::time_point until);

    // What the transfers hold for their clients' next pump.
    struct Held {
        // Body bytes not yet taken by the clients.
        int64_t bodyBytes = 0;
        // Transfers libcurl finished whose clients have not been told.
        size_t finished = 0;
        // Transfers paused at their bound.
        size_t paused = 0;
    };
    Held HeldForClients() const;

    bool HasTransfers() const { return !transfers_.empty(); }
    size_t TransferCount() const { return transfers_.size(); }

    // Waits until one of the transfers' sockets has something to do, a reader thread has news
    // (see CurlTransfer::StartReader), libcurl's next time-out is due, or `milliseconds` passed. Returns at once when no transfer is registered. For harnesses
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
    // One pass of libcurl over every transfer, and the completions it reports.
    void Perform();
    // Runs a client's step; what it raises is written to the engine log.
    template <typename Step>
    static void RunGuarded(const Step& step);

    CURLM* multi_ = nullptr;
    int pumpId_ = 0;
    bool globalInit_ = false;
    std::chrono::microseconds frameBudget_ = kFrameBudget;
    std::vector<std::shared_ptr<CurlTransfer>> transfers_;
};

}  // namespace Net
