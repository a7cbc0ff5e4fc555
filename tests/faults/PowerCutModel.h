#pragma once

// The power-cut model (POWER_CUTS.md beside this file): from the persistent-data folder as it
// was before a run (its snapshot) and the trace the preloaded library wrote during the run
// (every folder change and flush, with copies of the bytes each flush made durable), builds on
// disk the state the worst power cut after any counted call may leave: every file's bytes as at
// its last flush (empty if it had none since it was made), every folder's entries as at its last
// flush (a syncfs or sync flushes every folder and file).
//
//   Faults::PowerCutModel::TakeSnapshot(data, folder / "snapshot");      // before the run
//   ... run the host with FAULT_TRACE and FAULT_STORE ...
//   Faults::PowerCutModel model(folder / "snapshot", folder / "store", traceText);
//   model.Build(17, cutFolder);        // the state a cut after the 17th counted call leaves
//
// Build is const and may run on several threads at once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Faults {

class PowerCutModel {
public:
    // Copies the folder `data` into `snapshot` (its tree below "tree/") and lists every entry's
    // inode in "inodes.txt", the folder itself first.
    static void TakeSnapshot(const std::filesystem::path& data, const std::filesystem::path& snapshot);

    // Throws std::runtime_error for a snapshot or trace it cannot read.
    PowerCutModel(const std::filesystem::path& snapshot, const std::filesystem::path& store,
                  const std::string& trace);

    // The counted calls of the run, in order: "<label> <n> <call> <path>".
    const std::vector<std::string>& Calls() const { return calls_; }
    std::string LabelOf(size_t call) const;
    // How many counted calls came before the first output line that starts with `prefix`
    // (npos when no line did).
    size_t CallsBeforeLine(const std::string& prefix) const;
    // How many counted calls flushed something (fsync, fdatasync, syncfs, sync) in all.
    int Flushes() const { return flushes_; }

    // Builds the folder a power cut after the first `calls` counted calls leaves, at `out`
    // (which must not exist). Returns a line that tells what the model could not place, or "".
    std::string Build(size_t calls, const std::filesystem::path& out) const;

private:
    struct Event {
        // The counted call it follows (1-based; 0: before the first).
        size_t call = 0;
        std::vector<std::string> fields;
    };
    struct Start {
        uint64_t inode = 0;
        char kind = 'f';
        std::string path;
    };

    std::filesystem::path snapshot_;
    std::filesystem::path store_;
    std::vector<Start> start_;
    std::vector<std::string> calls_;
    std::vector<Event> events_;
    std::vector<std::pair<size_t, std::string>> lines_;
    int flushes_ = 0;
};

}  // namespace Faults
