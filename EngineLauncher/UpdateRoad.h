#pragma once

// Where the resource update stands: the job and an explicit step, which the launcher moves on
// and the host and tests read (the host draws the download's share from it).
//
//   checking ──► asking ──► downloading ──► unpacking ──► applying ──► done
//      │           │             │               │            │
//      └───────────┴─────────────┴───────────────┴────────────┴──► failed (with the unpack's code)
//
// "checking" covers the lookup of the newest version and the version list; a device that is up
// to date goes from there to done. The steps' work lives in PackageDownload and PackageInstall.
//
//   const UpdateRoad::State& state = launcher.UpdateState();
//   if (state.step == UpdateRoad::Step::Downloading) draw(UpdateRoad::DownloadShare(state));
//
// Main thread.

#include <cstdint>
#include <optional>

#include "EngineLauncher/UpdateJob.h"

class UpdateRoad {
public:
    enum class Step { Idle, Checking, Asking, Downloading, Unpacking, Applying, Done, Failed };

    struct State {
        Step step = Step::Idle;
        // From the size prompt on.
        std::optional<UpdateJob> job;
        // The download's progress as the client last reported it, and the fragments written.
        int64_t received = 0;
        int64_t total = 0;
        int fragments = 0;
        // The unpack's result when the install failed; 0 for the other failures.
        int failureCode = 0;
    };

    const State& state() const { return state_; }

    // The download's share from 0 to 100 while it runs; none at the other steps.
    static std::optional<double> DownloadShare(const State& state);

    void Check();
    void Ask(UpdateJob job);
    void Download();
    void Progress(int64_t received, int64_t total);
    void FragmentWritten() { ++state_.fragments; }
    void Unpack();
    void Apply() { state_.step = Step::Applying; }
    void Done() { state_.step = Step::Done; }
    void Fail(int code);

    // The job, made on the spot for an unpack that was started without a download (tests).
    UpdateJob& Job();

private:
    State state_;
};
