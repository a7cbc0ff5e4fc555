#pragma once

// One fault trial: a road (fresh, upgrade, or drop: a version folder that fails its own check at
// start), what the server does wrong on it, and what happens to the host process (killed at a
// counted file call or on an output line, out of space, an error from one call, a file-size
// limit, a small disk, a power cut in the model or on a real disk image). Run, it starts the
// host once with the faults (a modelled power cut builds its folder from a traced run instead),
// checks the persistent-data folder, starts the host again with no fault against a good server
// and checks again.
//
//   Faults::FaultTrial trial{.id = 7, .road = 1, .process = Faults::FaultTrial::Process::KillCall,
//                            .spec = "unpack:12:before"};
//   Faults::TrialResult result = trial.Run(environment);

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/faults/FaultContent.h"
#include "tests/faults/PowerCutModel.h"
#include "tests/faults/RealCutDisk.h"
#include "tests/faults/VersionFolderCheck.h"

namespace Faults {

// A traced run whose power cuts the model builds: its road and the model of its trace.
struct PowerCutBase {
    std::string name;
    size_t road = 0;
    std::shared_ptr<const PowerCutModel> model;
    // Counted calls before the host reported the update applied (its "game: edition=" line);
    // npos when it never did.
    size_t applied = std::string::npos;
};

// What every trial shares: the content, the programs, the verified 1001 folder that the
// upgrade road starts from and the folder the drop road starts from (the same with an
// Update.ver of another app version), the traced runs of the power cuts, the real disk.
struct TrialEnvironment {
    const FaultContent* content = nullptr;
    std::filesystem::path hostProgram;
    std::filesystem::path preloadLibrary;
    std::filesystem::path upgradeStart;
    std::filesystem::path dropStart;
    bool canMount = false;
    std::vector<PowerCutBase> cutBases;
    const RealCutDisk* realDisk = nullptr;
};

struct TrialResult;

struct FaultTrial {
    enum class Process { None, KillCall, KillLine, NoSpace, Fail, FileSize, SmallDisk, PowerCut, RealCut };

    int id = 0;
    size_t road = 0;
    // "none" or one of the server faults (see ServerFaults).
    std::string server = "none";
    // The server's fault answers the first request only; the host's retry gets the good answer.
    bool serverOnce = false;
    Process process = Process::None;
    // KillCall and RealCut "<label>:<n>:before|after"; KillLine the output text; NoSpace
    // "<label>:<n>"; Fail "<label>:<n>:<ENOSPC|EIO>[:<count>]"; FileSize and SmallDisk the byte
    // count; PowerCut the number of counted calls of the traced run before the cut.
    std::string spec;
    // PowerCut: the traced run (TrialEnvironment::cutBases) the cut is placed in.
    int base = -1;
    // The faulty run's tips are answered by the host itself (--auto presses "Yes"), so it must
    // get past the fault within the same process and end at the new verified folder.
    bool answerTips = false;
    // The low-speed time the host's transfers get (0: the host's own, 30 s).
    int lowSpeedSeconds = 0;
    // The trial traces every counted call into <folder>/trace.txt, snapshots the folder before
    // and keeps the bytes of every flush (a traced run of the power-cut model).
    bool trace = false;

    std::string Describe(const FaultContent& content) const;
    // The step a fault is placed in ("unpack"), or "" for none.
    std::string Step(const TrialEnvironment& environment) const;
    TrialResult Run(const TrialEnvironment& environment, const std::filesystem::path& folder) const;

    // Every server fault, for a road that starts from a version folder (`upgrade`) or not.
    static std::vector<std::string> ServerFaults(bool upgrade);
};

struct TrialResult {
    FaultTrial trial;
    FolderState afterFault;
    FolderState afterStart;
    // "old", "new", "none", "LOST" (none where a verified folder was), "MIXED", "UNVERIFIED".
    std::string afterFaultName;
    std::string afterStartName;
    bool faultRunHandedOver = false;
    // The fault took effect (a kill, stop or error of the preloaded library); false when the
    // run ended before its point (at a tip, or done).
    bool fired = false;
    // The faulty run ended at a tip.
    bool faultRunTip = false;
    // PowerCut: the step of the call the cut follows, or "after applied".
    std::string step;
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

    // The kinds as the table counts them, by what happened ("SIGKILL at a file call: unpack",
    // "ended at a tip before its kill point", "server: truncated-body").
    std::vector<std::string> Kinds() const;
    // An update reported applied (a hand-over) that the folder does not hold after the fault.
    bool AppliedUndone() const;
    // A trial that answers its tips and did not end at the new folder in its own run.
    bool NotRecovered() const;
    // Anything the goals forbid: a mixed, unverified or lost folder, an applied update undone,
    // a module run that is not the verified one, a fresh start that reaches neither the game nor
    // a tip, a staging folder left after it, a file outside the folder, a trial that answers its
    // tips and does not recover.
    bool Failed() const;
};

}  // namespace Faults
