#pragma once

// One fault trial: a road (fresh or upgrade), what the server does wrong on it, and what happens
// to the host process (killed at a counted file call or on an output line, out of space, a
// file-size limit, a small disk). Run, it starts the host once with the faults, checks the
// persistent-data folder, starts the host again with no fault against a good server and checks
// again.
//
//   Faults::FaultTrial trial{.id = 7, .road = 1, .process = Faults::FaultTrial::Process::KillCall,
//                            .spec = "unpack:12:before"};
//   Faults::TrialResult result = trial.Run(environment);

#include <filesystem>
#include <string>
#include <vector>

#include "tests/faults/FaultContent.h"
#include "tests/faults/VersionFolderCheck.h"

namespace Faults {

// What every trial shares: the content, the programs and the verified 1001 folder that the
// upgrade road starts from.
struct TrialEnvironment {
    const FaultContent* content = nullptr;
    std::filesystem::path hostProgram;
    std::filesystem::path preloadLibrary;
    std::filesystem::path upgradeStart;
    bool canMount = false;
};

struct TrialResult;

struct FaultTrial {
    enum class Process { None, KillCall, KillLine, NoSpace, FileSize, SmallDisk };

    int id = 0;
    size_t road = 0;
    // "none" or one of the server faults (see ServerFaults).
    std::string server = "none";
    Process process = Process::None;
    // KillCall "<label>:<n>:before|after"; KillLine the output text; NoSpace "<label>:<n>";
    // FileSize and SmallDisk the byte count.
    std::string spec;
    // The trial traces every counted call into <folder>/trace.txt (the boundary runs).
    bool trace = false;

    // The kind as the table counts it ("kill at a call: unpack", "server: truncated body").
    std::vector<std::string> Kinds() const;
    std::string Describe(const FaultContent& content) const;
    TrialResult Run(const TrialEnvironment& environment, const std::filesystem::path& folder) const;

    // Every server fault, for a road that starts from a version folder (`upgrade`) or not.
    static std::vector<std::string> ServerFaults(bool upgrade);
};

struct TrialResult {
    FaultTrial trial;
    FolderState afterFault;
    FolderState afterStart;
    // "old", "new", "none", "MIXED", "UNVERIFIED" for each state.
    std::string afterFaultName;
    std::string afterStartName;
    bool faultRunHandedOver = false;
    bool reachedGame = false;
    bool tip = false;
    // Hand-overs to a module other than the one the folder vouches for (both runs).
    int wrongModules = 0;
    // A file written outside the version folder by a hostile entry.
    bool escaped = false;
    std::string faultOut;
    std::string startOut;
    std::string trace;
    std::string problem;

    // Anything the goals forbid: a mixed or unverified folder, a module run that is not the
    // verified one, a fresh start that reaches neither the game nor a tip, a staging folder left
    // after it, a file outside the folder.
    bool Failed() const;
};

}  // namespace Faults
