#include "Platform/Net/NetworkPump.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/ResetRegistration.h"

namespace Net {

NetworkPump& NetworkPump::Instance() {
    static NetworkPump pump;
    return pump;
}

NetworkPump::~NetworkPump() { Shutdown(); }

void NetworkPump::InitLibrary() {
    if (globalInit_) return;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    globalInit_ = true;
}

void NetworkPump::EnsureStarted() {
    if (multi_ != nullptr) return;
    InitLibrary();
    multi_ = curl_multi_init();
    pumpId_ = Engine::Player::Instance().AddNetworkPump([] { NetworkPump::Instance().Pump(); });
}

void NetworkPump::Add(std::shared_ptr<CurlTransfer> transfer) {
    Engine::MainThread::Check("NetworkPump::Add");
    if (!transfer) return;
    EnsureStarted();
    if (transfer->ownThread()) {
        transfer->StartReader(multi_);
    } else {
        curl_multi_add_handle(multi_, transfer->handle());
    }
    transfers_.push_back(std::move(transfer));
}

void NetworkPump::Remove(const CurlTransfer* transfer) {
    auto it =
        std::find_if(transfers_.begin(), transfers_.end(),
                     [transfer](const std::shared_ptr<CurlTransfer>& t) { return t.get() == transfer; });
    if (it == transfers_.end()) return;
    // Kept alive until libcurl has let go of the handle.
    std::shared_ptr<CurlTransfer> held = std::move(*it);
    transfers_.erase(it);
    if (held->ownThread()) {
        // Joined here: no libcurl callback touches the transfer once Remove returns.
        held->StopReader();
    } else {
        curl_multi_remove_handle(multi_, held->handle());
    }
    // Destroyed after the field is cleared: the step may hold the last reference to its request,
    // whose destructor comes back here and must find the transfer already gone.
    std::function<bool(CurlTransfer&)> step = std::move(held->deliver);
    held->deliver = nullptr;
    std::function<void(CurlTransfer&)> stream = std::move(held->stream);
    held->stream = nullptr;
}

void NetworkPump::Perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CurlTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi_, message->easy_handle);
        if (transfer != nullptr) transfer->MarkFinished(result);
    }
    // What the reader threads found; a finished reader is joined here.
    for (const auto& transfer : transfers_) {
        if (transfer->ownThread()) transfer->Collect();
    }
}

namespace {

// What the transfers moved so far: bytes handed over and transfers finished.
int64_t Movement(const std::vector<std::shared_ptr<CurlTransfer>>& transfers) {
    int64_t moved = 0;
    for (const auto& transfer : transfers) moved += transfer->bytesMoved() + (transfer->finished() ? 1 : 0);
    return moved;
}

bool AllFinished(const std::vector<std::shared_ptr<CurlTransfer>>& transfers) {
    return std::all_of(transfers.begin(), transfers.end(),
                       [](const std::shared_ptr<CurlTransfer>& t) { return t->finished(); });
}

// Whether libcurl has something to move: a transfer neither finished nor paused by its bound.
bool AnyMoving(const std::vector<std::shared_ptr<CurlTransfer>>& transfers) {
    return std::any_of(transfers.begin(), transfers.end(),
                       [](const std::shared_ptr<CurlTransfer>& t) { return !t->finished() && !t->paused(); });
}

// Whether a transfer read by a thread of its own may bring more: neither finished nor paused.
bool AnyReaderMoving(const std::vector<std::shared_ptr<CurlTransfer>>& transfers) {
    return std::any_of(transfers.begin(), transfers.end(), [](const std::shared_ptr<CurlTransfer>& t) {
        return t->ownThread() && t->deliver && !t->finished() && !t->paused();
    });
}

// The longest the pump waits at once for a reader thread's next piece: about two pieces of 1 MiB
// at the speed of a fast connection.
constexpr int64_t kReaderWaitMs = 2;

// Resumes the paused transfers whose clients took their bytes; true when one was let go on. A
// transfer a step removed (its `deliver` cleared) stays as it is.
bool ResumeDrained(const std::vector<std::shared_ptr<CurlTransfer>>& transfers) {
    bool resumed = false;
    for (const auto& transfer : transfers) {
        if (transfer->deliver && transfer->Resume()) resumed = true;
    }
    return resumed;
}

}  // namespace

template <typename Step>
void NetworkPump::RunGuarded(const Step& step) {
    try {
        step();
    } catch (const std::exception& error) {
        Engine::Debug::LogException("Network request callback raised: " +
                                    Engine::LogText::Escape(error.what()));
    } catch (...) {
        Engine::Debug::LogException("Network request callback raised an exception of unknown type");
    }
}

void NetworkPump::Pump() {
    if (multi_ == nullptr || transfers_.empty()) return;
    // A step may add or remove transfers; those added now wait for the next frame.
    const std::vector<std::shared_ptr<CurlTransfer>> snapshot = transfers_;
    // libcurl reads at most about a hundred buffers each time it is let move data, far less than
    // a fast connection brings in a frame; so the pump lets it move again while it moved
    // something, within the frame's budget. The budget is real time, but the loop also ends at
    // the first pass that moved nothing, so on a virtual clock a frame ends as soon as the data
    // waiting has been read.
    // The clock starts after the first pass, which hands over what was read ahead between frames
    // (the clients' work, whatever its size): the budget is for letting libcurl move data again.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool waitedInVain = false;
    for (;;) {
        const int64_t before = Movement(snapshot);
        Perform();
        for (const auto& transfer : snapshot) {
            if (!transfer->stream) continue;
            // A copy: the step may abort its own transfer, which clears `stream`.
            const std::function<void(CurlTransfer&)> step = transfer->stream;
            RunGuarded([&] { step(*transfer); });
        }
        // A transfer that read ahead to its bound waits here with nothing moved in this pass;
        // once its fragments are handed over it reads on, so the pass counts as one that moved.
        const bool resumed = ResumeDrained(snapshot);
        const bool moved = resumed || Movement(snapshot) != before;
        const auto now = std::chrono::steady_clock::now();
        if (!deadline) deadline = now + frameBudget_;
        if (AllFinished(snapshot) || now >= *deadline) break;
        if (moved) {
            waitedInVain = false;
            continue;
        }
        // A reader thread moves data on its own: within the budget, the pump waits a little for
        // its next piece rather than leave it for the next frame, so that a reader held at its
        // bound does not cap what a frame hands over. A wait that brought nothing ends the pump,
        // so a slow connection costs the frame at most one such wait.
        if (waitedInVain || !AnyReaderMoving(snapshot)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
        int descriptors = 0;
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::clamp<int64_t>(left.count(), 1, kReaderWaitMs)),
                        &descriptors);
        waitedInVain = true;
    }
    for (const auto& transfer : snapshot) {
        if (!transfer->deliver) continue;
        bool done = transfer->finished();
        // A copy: the step may abort its own transfer, which clears `deliver`.
        const std::function<bool(CurlTransfer&)> step = transfer->deliver;
        RunGuarded([&] { done = step(*transfer) || done; });
        if (done) {
            Remove(transfer.get());
            // Not in Remove: a client's callback that aborts its request may still read the
            // fragment it was handed.
            transfer->ReleaseBody();
        } else if (transfer->deliver) {
            // A body its client takes whole (an error answer to a streamed request) is taken here.
            transfer->Resume();
        }
    }
}

void NetworkPump::ReadAhead(std::chrono::steady_clock::time_point until) {
    Engine::MainThread::Check("NetworkPump::ReadAhead");
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        // Below a millisecond libcurl cannot wait, and with nothing to move there is nothing to
        // wait for: the rest is slept.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        if (multi_ == nullptr || left.count() == 0 || !AnyMoving(transfers_)) {
            std::this_thread::sleep_until(until);
            return;
        }
        int descriptors = 0;
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(left.count()), &descriptors);
        // libcurl only fills the transfers' buffers and notes their ends: no client step runs.
        Perform();
    }
}

NetworkPump::Held NetworkPump::HeldForClients() const {
    Held held;
    for (const auto& transfer : transfers_) {
        held.bodyBytes += static_cast<int64_t>(transfer->heldBytes());
        if (transfer->finished()) ++held.finished;
        if (transfer->paused()) ++held.paused;
    }
    return held;
}

void NetworkPump::WaitForActivity(int milliseconds) {
    NetworkPump& pump = Instance();
    if (pump.multi_ == nullptr || pump.transfers_.empty()) return;
    int descriptors = 0;
    curl_multi_poll(pump.multi_, nullptr, 0, milliseconds, &descriptors);
}

void NetworkPump::Shutdown() {
    // Taken out first: dropping a step can destroy its request, whose destructor calls Remove,
    // which must not touch a list that is being walked.
    std::vector<std::shared_ptr<CurlTransfer>> transfers = std::move(transfers_);
    transfers_.clear();
    std::vector<std::function<bool(CurlTransfer&)>> steps;
    std::vector<std::function<void(CurlTransfer&)>> streams;
    for (const auto& transfer : transfers) {
        steps.push_back(std::move(transfer->deliver));
        transfer->deliver = nullptr;
        streams.push_back(std::move(transfer->stream));
        transfer->stream = nullptr;
        if (transfer->ownThread()) {
            transfer->StopReader();
        } else if (multi_ != nullptr) {
            curl_multi_remove_handle(multi_, transfer->handle());
        }
    }
    steps.clear();
    streams.clear();
    transfers.clear();
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }
    if (globalInit_) {
        curl_global_cleanup();
        globalInit_ = false;
    }
}

void NetworkPump::ResetForTests() {
    NetworkPump& pump = Instance();
    if (pump.pumpId_ != 0) Engine::Player::Instance().RemoveNetworkPump(pump.pumpId_);
    pump.pumpId_ = 0;
    pump.Shutdown();
    pump.frameBudget_ = kFrameBudget;
}

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "NetworkPump",
                                       &NetworkPump::ResetForTests};
}  // namespace

}  // namespace Net
