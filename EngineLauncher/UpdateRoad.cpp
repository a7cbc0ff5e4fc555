#include "EngineLauncher/UpdateRoad.h"

#include <algorithm>
#include <utility>

std::optional<double> UpdateRoad::DownloadShare(const State& state) {
    if (state.step != Step::Downloading) return std::nullopt;
    if (state.total <= 0) return 0.0;
    return std::clamp(100.0 * static_cast<double>(state.received) / static_cast<double>(state.total), 0.0, 100.0);
}

void UpdateRoad::Check() {
    state_ = State{};
    state_.step = Step::Checking;
}

void UpdateRoad::Ask(UpdateJob job) {
    state_ = State{};
    state_.step = Step::Asking;
    state_.job = std::move(job);
}

void UpdateRoad::Download() {
    state_.step = Step::Downloading;
    state_.received = 0;
    state_.total = 0;
    state_.fragments = 0;
}

void UpdateRoad::Progress(int64_t received, int64_t total) {
    state_.received = received;
    state_.total = total;
}

void UpdateRoad::Unpack() { state_.step = Step::Unpacking; }

void UpdateRoad::Fail(int code) {
    state_.step = Step::Failed;
    state_.failureCode = code;
}

UpdateJob& UpdateRoad::Job() {
    if (!state_.job) state_.job.emplace();
    return *state_.job;
}
