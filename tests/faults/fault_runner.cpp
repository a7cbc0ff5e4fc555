// The fault runner: cuts the host's update road at every file call and at random ones, makes the
// server misbehave, takes the space away, fails single calls, cuts the power (in the model of
// POWER_CUTS.md, built from traced runs, and on a real ext4 image where the machine allows it),
// and after each fault starts the host afresh against a good server; then prints the summary
// table (Markdown) and the trials that broke a goal.
//
//   fault_runner [--trials N] [--short] [--jobs J] [--seed S] [--folder DIR] [--keep] [--cuts-only]
//
// --short runs a few dozen representative trials (what CI runs); otherwise every boundary of
// the update road, every power cut of the traced runs, plus random trials up to N (default
// 1000). --cuts-only keeps only the power cuts of the chosen form (and the traced runs). Exit
// status 0 when every goal held.

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/FaultContent.h"
#include "tests/faults/FaultTable.h"
#include "tests/faults/FaultTrial.h"
#include "tests/faults/PowerCutModel.h"
#include "tests/faults/RealCutDisk.h"

namespace {

namespace fs = std::filesystem;
using Faults::FaultTrial;
using Faults::TrialResult;
using Process = Faults::FaultTrial::Process;

const char* const kRoadLabels[] = {"download", "staging", "unpack", "swap"};
const char* const kAllLabels[] = {"download", "staging", "unpack", "swap", "drop", "other"};

struct Options {
    int trials = 1000;
    bool shortForm = false;
    int jobs = 0;
    uint32_t seed = 20261227;
    fs::path folder;
    bool keep = false;
    // Only the power cuts (model and real) of the traced runs.
    bool cutsOnly = false;
};

// How many counted calls of each label a traced run made.
std::map<std::string, int> Boundaries(const std::string& trace) {
    // A trace line starts with a label and its running number, so the highest number seen is the
    // count: "unpack 1", "unpack 2", "swap 1" give unpack 2 and swap 1. Taking the maximum makes
    // the order of the lines irrelevant, and lines of another form are skipped.
    std::map<std::string, int> counts;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string label;
        int number = 0;
        if (fields >> label >> number) counts[label] = std::max(counts[label], number);
    }
    return counts;
}

// The step and progress lines of a run, each once, in order.
std::vector<std::string> KillLines(const std::string& out) {
    std::vector<std::string> found;
    std::set<std::string> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Repeats are dropped because a kill on a text happens the first time it appears; a second
        // trial with the same line would stop at the same place.
        if ((line.rfind("step: ", 0) == 0 || line.rfind("progress: ", 0) == 0) && seen.insert(line).second)
            found.push_back(line);
    }
    return found;
}

// Runs the trials on a number of worker threads and returns the results in the order of the
// trials, whichever finishes first. jobs must be at least 1, or no trial would run and the results
// would be left at their defaults. The workers use this function's locals by reference, which
// holds because they are joined before it returns.
std::vector<TrialResult> RunAll(const std::vector<FaultTrial>& trials,
                                const Faults::TrialEnvironment& environment, const fs::path& folder, int jobs,
                                bool keep, bool progress) {
    std::vector<TrialResult> results(trials.size());
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex printing;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker. Each result slot
            // therefore has a single writer and needs no lock.
            for (size_t i = next++; i < trials.size(); i = next++) {
                const fs::path trialFolder = folder / ("trial-" + std::to_string(trials[i].id));
                try {
                    results[i] = trials[i].Run(environment, trialFolder);
                } catch (const std::exception& e) {
                    // An exception must not leave the thread, as that would end the whole runner.
                    // It becomes a result with a problem text instead, and the other trials go on.
                    results[i].trial = trials[i];
                    results[i].problem = e.what();
                    results[i].afterFaultName = results[i].afterStartName = "none";
                }
                std::error_code ec;
                // The folder of a failed trial stays even without --keep, because the report at
                // the end points to it.
                if (!keep && !results[i].Failed()) fs::remove_all(trialFolder, ec);
                const size_t finished = ++done;
                if (progress && (finished % 25 == 0 || finished == trials.size())) {
                    std::lock_guard lock(printing);
                    std::cerr << "fault_runner: " << finished << "/" << trials.size() << " trials\n";
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return results;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--trials") {
            options.trials = std::atoi(value().c_str());
        } else if (arg == "--short") {
            options.shortForm = true;
        } else if (arg == "--jobs") {
            options.jobs = std::atoi(value().c_str());
        } else if (arg == "--seed") {
            options.seed = static_cast<uint32_t>(std::stoul(value()));
        } else if (arg == "--folder") {
            options.folder = value();
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--cuts-only") {
            options.cutsOnly = true;
        } else {
            std::cerr << "fault_runner: unknown option " << arg << "\n";
            return false;
        }
    }
    if (options.jobs <= 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (options.folder.empty())
        options.folder = fs::temp_directory_path() / ("launcher-faults-" + std::to_string(::getpid()));
    return true;
}

// The stall trials' low-speed time: the host gives up on its own within the trial.
constexpr int kTrialStallSeconds = 4;

FaultTrial Trial(size_t road, std::string server, Process process, std::string spec) {
    FaultTrial trial;
    trial.road = road;
    trial.server = std::move(server);
    trial.process = process;
    trial.spec = std::move(spec);
    if (trial.server == "stall") trial.lowSpeedSeconds = kTrialStallSeconds;
    return trial;
}

// A trial whose faulty run answers its tips: the fault once, then the host's own retry.
FaultTrial Retrying(FaultTrial trial) {
    trial.answerTips = true;
    if (trial.server != "none") trial.serverOnce = true;
    return trial;
}

FaultTrial Cut(size_t base, size_t road, size_t calls) {
    FaultTrial trial = Trial(road, "none", Process::PowerCut, std::to_string(calls));
    trial.base = static_cast<int>(base);
    return trial;
}

// The call a real cut stops the host before, for a cut after `calls` counted calls of a traced
// run: "<label>:<n>:before" of the next call, or "" past the last.
std::string StopBefore(const Faults::PowerCutModel& model, size_t calls) {
    if (calls >= model.Calls().size()) return "";
    std::istringstream fields(model.Calls()[calls]);
    std::string label, number;
    fields >> label >> number;
    return label + ":" + number + ":before";
}

// The number of the first call of `label` whose name starts with `call` in a trace, or 0.
int FirstCall(const std::string& trace, const std::string& label, const std::string& call) {
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string l, name;
        int number = 0;
        if (fields >> l >> number >> name && l == label && name.rfind(call, 0) == 0) return number;
    }
    return 0;
}

// Rounds up, so the disk is never smaller than asked for: 1048576 bytes give "1m", 1048577 give
// "2m".
std::string Mebibytes(uintmax_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + "m"; }

// Whether this process may mount a small tmpfs (root, and a system that lets it).
bool CanMount(const fs::path& folder) {
    // Tries a real mount, since being root is not enough in some containers. The probe is
    // unmounted before its folder is removed, as a mount point cannot be deleted.
    const fs::path probe = folder / "mount-probe";
    fs::create_directories(probe);
    const bool mounted = ::mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (mounted) ::umount2(probe.c_str(), MNT_DETACH);
    fs::remove(probe);
    return mounted;
}

uintmax_t FolderBytes(const fs::path& folder) {
    uintmax_t total = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    // A host killed mid-answer closes its end: the server's write must fail, not end the runner.
    ::signal(SIGPIPE, SIG_IGN);
    fs::remove_all(options.folder);
    fs::create_directories(options.folder);
    std::cerr << "fault_runner: folder " << options.folder << ", " << options.jobs << " jobs, seed "
              << options.seed << "\n";

    const Faults::FaultContent content = Faults::FaultContent::Create(
        options.folder / "content", {FAULT_DEMO_DIR, FAULT_GAME_DIR, FAULT_UPDATE_GAME_DIR});
    Faults::TrialEnvironment environment;
    environment.content = &content;
    environment.hostProgram = FAULT_HOST_PROGRAM;
    environment.preloadLibrary = FAULT_PRELOAD_LIBRARY;
    environment.upgradeStart = options.folder / "upgrade-start";
    environment.dropStart = options.folder / "drop-start";
    environment.canMount = ::geteuid() == 0 && CanMount(options.folder);
    if (!environment.canMount)
        std::cerr << "fault_runner: no tmpfs can be mounted here: no small-disk trials\n";
    std::string noRealCuts;
    std::unique_ptr<Faults::RealCutDisk> realDisk = Faults::RealCutDisk::Open(options.folder, &noRealCuts);
    environment.realDisk = realDisk.get();
    if (!realDisk) {
        std::cerr << "fault_runner: no real power cuts here (" << noRealCuts << "): skipped\n";
    } else {
        std::cerr << "fault_runner: real power cuts on ext4 images, copied "
                  << (realDisk->reflink() ? "by reflink on XFS" : "while the host is stopped") << "\n";
    }

    // The boundary runs: every road with no fault, traced; the fresh road's result is the folder
    // the upgrade road starts from. The replayed older package shows the road that refuses a
    // package after the download.
    FaultTrial freshRun = Trial(0, "none", Process::None, "");
    freshRun.trace = true;
    freshRun.id = -1;
    const TrialResult fresh = RunAll({freshRun}, environment, options.folder, 1, true, false)[0];
    if (fresh.afterStartName != "new" || !fresh.reachedGame) {
        std::cerr << "fault_runner: the fault-free fresh install did not reach the new version\n"
                  << fresh.faultOut << "\n"
                  << fresh.startOut << "\n";
        return 1;
    }
    fs::copy(options.folder / "trial--1" / "data" / "Version", environment.upgradeStart,
             fs::copy_options::recursive);
    fs::copy(environment.upgradeStart, environment.dropStart, fs::copy_options::recursive);
    std::ofstream(environment.dropStart / "Update.ver", std::ios::binary | std::ios::trunc)
        << "0.0.1," << content.roads[1].from;
    std::vector<FaultTrial> traced{Trial(1, "none", Process::None, ""),
                                   Trial(1, "replayed-older", Process::None, ""),
                                   Trial(2, "none", Process::None, "")};
    for (size_t i = 0; i < traced.size(); ++i) {
        traced[i].trace = true;
        traced[i].id = -2 - static_cast<int>(i);
    }
    std::vector<TrialResult> tracedResults = RunAll(traced, environment, options.folder, options.jobs, true, false);
    if (tracedResults[0].afterStartName != "new" || !tracedResults[0].reachedGame) {
        std::cerr << "fault_runner: the fault-free upgrade did not reach the new version\n"
                  << tracedResults[0].faultOut << "\n";
        return 1;
    }
    const std::map<std::string, int> bounds[3] = {Boundaries(fresh.trace), Boundaries(tracedResults[0].trace),
                                                  Boundaries(tracedResults[2].trace)};
    const std::map<std::string, int> dropBounds = Boundaries(tracedResults[1].trace);
    const std::vector<std::string> lines[2] = {KillLines(fresh.faultOut),
                                               KillLines(tracedResults[0].faultOut)};
    // The unpack library is opened by the host at run time; the preloaded library must stand in
    // front of it too, or every unpack boundary would go untried.
    for (const auto& counted : bounds) {
        if (counted.count("unpack") == 0 || counted.count("download") == 0) {
            std::cerr << "fault_runner: the traced run shows no download or no unpack call\n";
            return 1;
        }
    }
    for (size_t road = 0; road < 3; ++road) {
        std::cerr << "fault_runner: road " << content.roads[road].name << ":";
        for (const auto& [label, count] : bounds[road]) std::cerr << " " << label << " " << count;
        if (road < 2) std::cerr << "; output lines " << lines[road].size();
        std::cerr << "\n";
    }

    auto count = [](const std::map<std::string, int>& of, const std::string& label) {
        auto it = of.find(label);
        return it == of.end() ? 0 : it->second;
    };
    // The exchange (or the first install's rename) is the first rename of the swap step.
    const int exchange[3] = {FirstCall(fresh.trace, "swap", "rename"), FirstCall(tracedResults[0].trace, "swap", "rename"),
                             FirstCall(tracedResults[2].trace, "swap", "rename")};
    const int midUnpack = std::max(1, count(bounds[1], "unpack") / 2);

    // More traced runs for the power cuts: the failure branches (a refused package, a call that
    // fails in the unpack, a failed exchange) and the roads where the host retries by itself.
    std::vector<FaultTrial> moreBases;
    {
        FaultTrial noSpace = Trial(1, "none", Process::Fail, "unpack:" + std::to_string(midUnpack) + ":ENOSPC");
        moreBases.push_back(noSpace);
        if (exchange[1] > 0)
            moreBases.push_back(Trial(1, "none", Process::Fail, "swap:" + std::to_string(exchange[1]) + ":EIO"));
        moreBases.push_back(Retrying(Trial(0, "truncated-body", Process::None, "")));
        moreBases.push_back(
            Retrying(Trial(1, "none", Process::Fail, "unpack:" + std::to_string(midUnpack) + ":EIO")));
    }
    for (size_t i = 0; i < moreBases.size(); ++i) {
        moreBases[i].trace = true;
        moreBases[i].id = -10 - static_cast<int>(i);
    }
    const std::vector<TrialResult> moreResults =
        RunAll(moreBases, environment, options.folder, options.jobs, true, false);
    std::vector<TrialResult> baseResults{fresh};
    baseResults.insert(baseResults.end(), tracedResults.begin(), tracedResults.end());
    baseResults.insert(baseResults.end(), moreResults.begin(), moreResults.end());
    for (const TrialResult& based : baseResults) {
        const fs::path folder = options.folder / ("trial-" + std::to_string(based.trial.id));
        Faults::PowerCutBase cutBase;
        cutBase.name = based.trial.Describe(content);
        cutBase.road = based.trial.road;
        cutBase.model = std::make_shared<Faults::PowerCutModel>(folder / "snapshot", folder / "store", based.trace);
        cutBase.applied = cutBase.model->CallsBeforeLine("game: edition=");
        std::cerr << "fault_runner: traced run " << environment.cutBases.size() << " (" << cutBase.name
                  << "): " << cutBase.model->Calls().size() << " calls, " << cutBase.model->Flushes()
                  << " flushes, applied after call "
                  << (cutBase.applied == std::string::npos ? std::string("never") : std::to_string(cutBase.applied))
                  << "\n";
        environment.cutBases.push_back(std::move(cutBase));
    }

    std::mt19937 random(options.seed);
    auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(1, std::max(count, 1))(random);
    };
    const uintmax_t startBytes = FolderBytes(environment.upgradeStart);
    std::vector<FaultTrial> trials;
    std::vector<FaultTrial> realCuts;
    // The power cuts of a traced run: a cut after the first and the last call of each step, and
    // the cuts just after the update was reported applied (all of them with `all`).
    auto cutsOf = [&](size_t base, bool all) {
        const Faults::PowerCutBase& from = environment.cutBases[base];
        const size_t calls = from.model->Calls().size();
        std::set<size_t> positions;
        if (all) {
            for (size_t p = 0; p <= calls; ++p) positions.insert(p);
        } else {
            std::map<std::string, std::pair<size_t, size_t>> span;
            for (size_t p = 1; p <= calls; ++p) {
                auto [it, fresh] = span.emplace(from.model->LabelOf(p), std::make_pair(p, p));
                if (!fresh) it->second.second = p;
            }
            for (const auto& [label, firstLast] : span) {
                positions.insert(firstLast.first);
                positions.insert(firstLast.second);
            }
            if (from.applied != std::string::npos) {
                positions.insert(from.applied);
                positions.insert(std::min(calls, from.applied + 1));
            }
        }
        for (size_t p : positions) trials.push_back(Cut(base, from.road, p));
    };
    // Real cuts: a few points of each step of the three roads' fault-free runs, and after the
    // update was reported applied.
    auto realCutsOf = [&](size_t base, int perStep) {
        if (!realDisk) return;
        const Faults::PowerCutBase& from = environment.cutBases[base];
        std::map<std::string, std::vector<size_t>> byStep;
        for (size_t p = 0; p < from.model->Calls().size(); ++p) {
            const bool after = from.applied != std::string::npos && p >= from.applied;
            byStep[after ? "after applied" : from.model->LabelOf(p + 1)].push_back(p);
        }
        for (const auto& [step, positions] : byStep) {
            for (int i = 0; i < perStep; ++i) {
                const size_t p = positions[positions.size() * static_cast<size_t>(i) / static_cast<size_t>(perStep)];
                const std::string spec = StopBefore(*from.model, p);
                if (!spec.empty()) realCuts.push_back(Trial(from.road, "none", Process::RealCut, spec));
            }
        }
    };
    if (options.shortForm) {
        // A few dozen that stand for the rest: the first and last call of every step of each road,
        // the drop, the server's faults that end in each way, the two space limits, a failed
        // exchange, retries in the same process, and power cuts at each step's ends.
        for (size_t road = 0; road < 2; ++road) {
            for (const char* label : kRoadLabels) {
                const int last = count(bounds[road], label);
                if (last == 0) continue;
                trials.push_back(Trial(road, "none", Process::KillCall, std::string(label) + ":1:before"));
                trials.push_back(Trial(road, "none", Process::KillCall,
                                       std::string(label) + ":" + std::to_string(last) + ":after"));
            }
        }
        const int drops = count(bounds[2], "drop");
        if (drops > 0)
            trials.push_back(Trial(2, "none", Process::KillCall, "drop:" + std::to_string((drops + 1) / 2) + ":before"));
        for (const char* fault : {"truncated-body", "reset", "short-content-length", "corrupt-bytes", "stall"})
            trials.push_back(Trial(0, fault, Process::None, ""));
        for (const char* fault :
             {"tampered-signature", "zip-dotdot", "zip-symlink", "zip-bomb", "replayed-older", "status-500"})
            trials.push_back(Trial(1, fault, Process::None, ""));
        trials.push_back(
            Trial(1, "none", Process::NoSpace, "unpack:" + std::to_string(pick(count(bounds[1], "unpack")))));
        trials.push_back(Trial(0, "none", Process::FileSize, "1048576"));
        if (!lines[0].empty())
            trials.push_back(Trial(0, "none", Process::KillLine, lines[0][lines[0].size() / 2]));
        if (exchange[1] > 0)
            trials.push_back(Trial(1, "none", Process::Fail, "swap:" + std::to_string(exchange[1]) + ":EIO"));
        trials.push_back(Retrying(Trial(1, "reset", Process::None, "")));
        trials.push_back(Retrying(Trial(0, "none", Process::Fail, "download:2:ENOSPC")));
        for (size_t base : {0, 1, 3}) cutsOf(base, false);
        realCutsOf(1, 1);
    } else {
        // Every boundary of both roads, before and after the call.
        for (size_t road = 0; road < 3; ++road) {
            for (const char* label : road < 2 ? std::vector<const char*>(std::begin(kRoadLabels), std::end(kRoadLabels))
                                              : std::vector<const char*>{"drop"}) {
                for (int n = 1; n <= count(bounds[road], label); ++n) {
                    for (const char* when : {"before", "after"})
                        trials.push_back(Trial(road, "none", Process::KillCall,
                                               std::string(label) + ":" + std::to_string(n) + ":" + when));
                }
            }
            if (road == 2) continue;
            for (const std::string& fault : FaultTrial::ServerFaults(road == 1))
                trials.push_back(Trial(road, fault, Process::None, ""));
            // Once with the host's own stall time-out, as it is deployed.
            FaultTrial longStall = Trial(road, "stall", Process::None, "");
            longStall.lowSpeedSeconds = 0;
            trials.push_back(longStall);
            for (const std::string& line : lines[road])
                trials.push_back(Trial(road, "none", Process::KillLine, line));
            for (const char* limit : {"65536", "1048576", "2097152", "3145728"})
                trials.push_back(Trial(road, "none", Process::FileSize, limit));
            if (environment.canMount) {
                const uintmax_t base = road == 0 ? 0 : startBytes;
                for (uintmax_t extra : {1u << 20, 3u << 20, 5u << 20})
                    trials.push_back(Trial(road, "none", Process::SmallDisk, Mebibytes(base + extra)));
            }
            for (const char* label : kRoadLabels) {
                const int last = count(bounds[road], label);
                for (int n : {1, (last + 1) / 2, last}) {
                    if (n <= 0) continue;
                    const std::string at = std::string(label) + ":" + std::to_string(n);
                    trials.push_back(Trial(road, "none", Process::NoSpace, at));
                    trials.push_back(Trial(road, "none", Process::Fail, at + ":EIO"));
                    trials.push_back(Retrying(Trial(road, "none", Process::Fail, at + ":EIO")));
                    trials.push_back(Retrying(Trial(road, "none", Process::Fail, at + ":ENOSPC")));
                }
            }
            // Every call of the swap fails once, with either error: the exchange's own branch.
            for (int n = 1; n <= count(bounds[road], "swap"); ++n) {
                for (const char* error : {"EIO", "ENOSPC"})
                    trials.push_back(Trial(road, "none", Process::Fail, "swap:" + std::to_string(n) + ":" + error));
            }
            for (const char* fault : {"truncated-body", "reset", "status-500", "corrupt-bytes", "stall", "list-reset",
                                      "lookup-500", "short-content-length"})
                trials.push_back(Retrying(Trial(road, fault, Process::None, "")));
        }
        for (int n = 1; n <= count(dropBounds, "drop"); ++n) {
            for (const char* when : {"before", "after"})
                trials.push_back(
                    Trial(1, "replayed-older", Process::KillCall, "drop:" + std::to_string(n) + ":" + when));
        }
        for (int n = 1; n <= count(bounds[2], "drop"); ++n) {
            for (const char* error : {"EIO", "ENOSPC"})
                trials.push_back(Trial(2, "none", Process::Fail, "drop:" + std::to_string(n) + ":" + error));
        }
        for (size_t base = 0; base < environment.cutBases.size(); ++base) cutsOf(base, true);
        for (size_t base : {0, 1, 3}) realCutsOf(base, 3);
        // Random ones up to the number asked for: a kill at any counted call (the other writes
        // too), a server fault with a kill in the download, space running out anywhere.
        const char* const anyLabel[] = {"download", "staging", "unpack", "swap", "other"};
        while (static_cast<int>(trials.size() + realCuts.size()) < options.trials) {
            const size_t road = static_cast<size_t>(random() % 2);
            const int kind = static_cast<int>(random() % 4);
            const std::string label = anyLabel[random() % 5];
            const std::string when = random() % 2 ? "before" : "after";
            const int n = pick(count(bounds[road], label));
            if (kind <= 1) {
                trials.push_back(
                    Trial(road, "none", Process::KillCall, label + ":" + std::to_string(n) + ":" + when));
            } else if (kind == 2) {
                const std::vector<std::string> faults = FaultTrial::ServerFaults(road == 1);
                const std::string fault = faults[random() % faults.size()];
                trials.push_back(
                    Trial(road, fault, Process::KillCall,
                          "download:" + std::to_string(pick(count(bounds[road], "download"))) + ":" + when));
            } else {
                trials.push_back(Trial(road, "none", Process::NoSpace, label + ":" + std::to_string(n)));
            }
        }
    }
    (void)kAllLabels;
    if (options.cutsOnly) {
        std::erase_if(trials, [](const FaultTrial& trial) { return trial.process != Process::PowerCut; });
    }
    for (size_t i = 0; i < trials.size(); ++i) trials[i].id = static_cast<int>(i + 1);
    for (size_t i = 0; i < realCuts.size(); ++i) realCuts[i].id = static_cast<int>(trials.size() + i + 1);
    std::cerr << "fault_runner: " << trials.size() << " trials, " << realCuts.size() << " real power cuts\n";

    std::vector<TrialResult> results = RunAll(trials, environment, options.folder, options.jobs, options.keep, true);
    // Each real cut holds a loop device or two: a few at a time.
    const std::vector<TrialResult> realResults =
        RunAll(realCuts, environment, options.folder, std::min(options.jobs, 3), options.keep, true);
    results.insert(results.end(), realResults.begin(), realResults.end());
    results.insert(results.end(), baseResults.begin(), baseResults.end());
    Faults::FaultTable table;
    for (const TrialResult& result : results) table.Add(result);
    std::cout << table.Markdown() << std::flush;
    // The worst first: a folder mixed or unverified, an applied update undone, a folder lost.
    auto severity = [](const TrialResult& result) {
        const auto bad = [](const std::string& name) { return name == "MIXED" || name == "UNVERIFIED"; };
        if (bad(result.afterFaultName) || bad(result.afterStartName)) return 0;
        if (result.AppliedUndone()) return 1;
        if (result.afterFaultName == "LOST") return 2;
        return 3;
    };
    const auto failedEnd =
        std::stable_partition(results.begin(), results.end(), [](const TrialResult& result) { return result.Failed(); });
    std::stable_sort(results.begin(), failedEnd, [&severity](const TrialResult& a, const TrialResult& b) {
        return severity(a) < severity(b);
    });
    int failures = 0;
    for (const TrialResult& result : results) {
        if (!result.Failed()) continue;
        ++failures;
        if (failures > 20) continue;
        std::cout << "\nBROKE A GOAL: " << result.trial.Describe(content)
                  << (result.step.empty() ? "" : " (" + result.step + ")")
                  << "\n  after the fault: " << result.afterFaultName << " " << result.afterFault.problem
                  << (result.AppliedUndone() ? ", an update reported applied is not in the folder" : "")
                  << (result.NotRecovered() ? ", the host's own retry did not end at the new folder" : "")
                  << "\n  after the fresh start: " << result.afterStartName << " "
                  << result.afterStart.problem
                  << (result.reachedGame ? ", reached the game"
                      : result.tip       ? ", stopped at a tip"
                                         : ", reached neither")
                  << (result.afterStart.stagingLeft ? ", staging folder left" : "")
                  << (result.escaped ? ", a file escaped" : "")
                  << "\n  wrong modules: " << result.wrongModules
                  << (result.problem.empty() ? "" : "\n  problem: " + result.problem) << "\n  folder: "
                  << (options.folder / ("trial-" + std::to_string(result.trial.id))).string() << "\n";
    }
    if (failures > 20) std::cout << "\n(" << failures - 20 << " more trials broke a goal)\n";
    // The real cuts' file system is mounted below the folder.
    environment.realDisk = nullptr;
    realDisk.reset();
    if (failures == 0 && !options.keep) fs::remove_all(options.folder);
    return table.Clean() ? 0 : 1;
}
