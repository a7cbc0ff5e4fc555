// The fault runner: cuts the host's update road at every file call and at random ones, makes the
// server misbehave, takes the space away, and after each fault starts the host afresh against a
// good server; then prints the summary table (Markdown) and the trials that broke a goal.
//
//   fault_runner [--trials N] [--short] [--jobs J] [--seed S] [--folder DIR] [--keep]
//
// --short runs a few dozen representative trials (what CI runs); otherwise every boundary of
// the update road plus random trials up to N (default 1000). Exit status 0 when every goal held.

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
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

namespace {

namespace fs = std::filesystem;
using Faults::FaultTrial;
using Faults::TrialResult;
using Process = Faults::FaultTrial::Process;

// The steps whose calls are tried on both roads. Calls labelled "drop" come from the replayed
// older package and are handled apart, and "other" is used by the random trials alone.
const char* const kRoadLabels[] = {"download", "staging", "unpack", "swap"};

// A jobs value of 0 and an empty folder mean "not given"; ParseOptions replaces them with the
// number of hardware threads and a temporary folder named after the process id.
struct Options {
    int trials = 1000;
    bool shortForm = false;
    int jobs = 0;
    uint32_t seed = 20261227;
    fs::path folder;
    bool keep = false;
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

// Returns false for an unknown option, which main turns into exit status 2. On success jobs is at
// least 1 and the folder is set, as RunAll and main rely on.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value it takes, so the loop does not read it as an option. At the end
        // of the line it gives an empty string, which atoi turns into 0: a bare --jobs means the
        // default number.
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
        } else {
            std::cerr << "fault_runner: unknown option " << arg << "\n";
            return false;
        }
    }
    // hardware_concurrency may return 0 when the number is not known.
    if (options.jobs <= 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (options.folder.empty())
        options.folder = fs::temp_directory_path() / ("launcher-faults-" + std::to_string(::getpid()));
    return true;
}

// Leaves id and trace alone: the boundary runs set theirs by hand, and the others are numbered
// once the list is complete.
FaultTrial Trial(size_t road, std::string server, Process process, std::string spec) {
    FaultTrial trial;
    trial.road = road;
    trial.server = std::move(server);
    trial.process = process;
    trial.spec = std::move(spec);
    return trial;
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
    // Whatever the folder held is deleted first, including a folder named with --folder, so that
    // no trial meets files of an earlier run.
    fs::remove_all(options.folder);
    fs::create_directories(options.folder);
    std::cerr << "fault_runner: folder " << options.folder << ", " << options.jobs << " jobs, seed "
              << options.seed << "\n";

    const Faults::FaultContent content = Faults::FaultContent::Create(
        options.folder / "content", {FAULT_DEMO_DIR, FAULT_GAME_DIR, FAULT_UPDATE_GAME_DIR});
    Faults::TrialEnvironment environment;
    // Only the address is kept, so content has to outlive each RunAll call below.
    environment.content = &content;
    environment.hostProgram = FAULT_HOST_PROGRAM;
    environment.preloadLibrary = FAULT_PRELOAD_LIBRARY;
    environment.upgradeStart = options.folder / "upgrade-start";
    // The user is checked first, so without root no mount is attempted.
    environment.canMount = ::geteuid() == 0 && CanMount(options.folder);
    if (!environment.canMount)
        std::cerr << "fault_runner: no tmpfs can be mounted here: no small-disk trials\n";

    // The boundary runs: every road with no fault, traced; the fresh road's result is the folder
    // the upgrade road starts from. The replayed older package shows the road that drops the
    // version folder.
    FaultTrial freshRun = Trial(0, "none", Process::None, "");
    freshRun.trace = true;
    // Boundary runs get negative ids, which keeps their folders apart from those of the trials
    // numbered from 1.
    freshRun.id = -1;
    // Runs alone and with keep set, because its version folder is copied below and the upgrade
    // runs cannot start before that copy exists.
    const TrialResult fresh = RunAll({freshRun}, environment, options.folder, 1, true, false)[0];
    if (fresh.afterStartName != "new" || !fresh.reachedGame) {
        std::cerr << "fault_runner: the fault-free fresh install did not reach the new version\n"
                  << fresh.faultOut << "\n"
                  << fresh.startOut << "\n";
        return 1;
    }
    // The double dash is "trial-" followed by the id -1.
    fs::copy(options.folder / "trial--1" / "data" / "Version", environment.upgradeStart,
             fs::copy_options::recursive);
    std::vector<FaultTrial> traced{Trial(1, "none", Process::None, ""),
                                   Trial(1, "replayed-older", Process::None, "")};
    for (size_t i = 0; i < traced.size(); ++i) {
        // Gives the ids -2 and -3.
        traced[i].trace = true;
        traced[i].id = -2 - static_cast<int>(i);
    }
    const std::vector<TrialResult> tracedResults =
        RunAll(traced, environment, options.folder, options.jobs, true, false);
    // Only the plain upgrade has to reach the new version. The replayed older package is run for
    // its trace, and its outcome is not checked here.
    if (tracedResults[0].afterStartName != "new" || !tracedResults[0].reachedGame) {
        std::cerr << "fault_runner: the fault-free upgrade did not reach the new version\n"
                  << tracedResults[0].faultOut << "\n";
        return 1;
    }
    // Indexed by road: 0 is the fresh install, 1 the upgrade. The lines array below follows the
    // same order.
    const std::map<std::string, int> bounds[2] = {Boundaries(fresh.trace),
                                                  Boundaries(tracedResults[0].trace)};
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
    for (size_t road = 0; road < 2; ++road) {
        std::cerr << "fault_runner: road " << content.roads[road].name << ":";
        for (const auto& [label, count] : bounds[road]) std::cerr << " " << label << " " << count;
        std::cerr << "; output lines " << lines[road].size() << "\n";
    }
    std::cerr << "fault_runner: the dropping road: drop "
              << (dropBounds.count("drop") ? dropBounds.at("drop") : 0) << "\n";

    // The random choices come from this one generator, so the order of the draws matters: adding
    // or moving one changes the trials that a given seed produces.
    std::mt19937 random(options.seed);
    // A number from 1 to count. A count of 0 is raised to 1, since an empty range is not allowed
    // for the distribution.
    auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(1, std::max(count, 1))(random);
    };
    // Looks a label up without inserting it, and gives 0 for a step that made no calls, so loops
    // up to the count do nothing.
    auto count = [](const std::map<std::string, int>& of, const std::string& label) {
        auto it = of.find(label);
        return it == of.end() ? 0 : it->second;
    };
    // What the upgrade road already has on disk before it starts; the small disks for that road
    // are sized on top of it.
    const uintmax_t startBytes = FolderBytes(environment.upgradeStart);
    std::vector<FaultTrial> trials;
    if (options.shortForm) {
        // A few dozen that stand for the rest: the first and last call of every step of each road,
        // the drop, the server's faults that end in each way, the two space limits.
        for (size_t road = 0; road < 2; ++road) {
            for (const char* label : kRoadLabels) {
                const int last = count(bounds[road], label);
                if (last == 0) continue;
                trials.push_back(Trial(road, "none", Process::KillCall, std::string(label) + ":1:before"));
                // With 7 unpack calls the pair is "unpack:1:before" and "unpack:7:after", which is
                // just before the step has done anything and just after it has done everything.
                trials.push_back(Trial(road, "none", Process::KillCall,
                                       std::string(label) + ":" + std::to_string(last) + ":after"));
            }
        }
        // Takes the middle call, rounded up: of 5 drop calls the third, when part of the folder is
        // gone and part is still there.
        const int drops = count(dropBounds, "drop");
        if (drops > 0)
            trials.push_back(Trial(1, "replayed-older", Process::KillCall,
                                   "drop:" + std::to_string((drops + 1) / 2) + ":before"));
        for (const char* fault : {"truncated-body", "reset", "short-content-length", "corrupt-bytes"})
            trials.push_back(Trial(0, fault, Process::None, ""));
        for (const char* fault :
             {"tampered-signature", "zip-dotdot", "zip-symlink", "zip-bomb", "replayed-older", "status-500"})
            trials.push_back(Trial(1, fault, Process::None, ""));
        trials.push_back(
            Trial(1, "none", Process::NoSpace, "unpack:" + std::to_string(pick(count(bounds[1], "unpack")))));
        trials.push_back(Trial(0, "none", Process::FileSize, "1048576"));
        // The middle line of the traced output. The host is killed once it prints the same text
        // again, so this relies on the fault-free part of its output being repeatable.
        if (!lines[0].empty())
            trials.push_back(Trial(0, "none", Process::KillLine, lines[0][lines[0].size() / 2]));
    } else {
        // Every boundary of both roads, before and after the call.
        for (size_t road = 0; road < 2; ++road) {
            for (const char* label : kRoadLabels) {
                // Two trials for each call: 7 calls give 14, from "unpack:1:before" to
                // "unpack:7:after".
                for (int n = 1; n <= count(bounds[road], label); ++n) {
                    for (const char* when : {"before", "after"})
                        trials.push_back(Trial(road, "none", Process::KillCall,
                                               std::string(label) + ":" + std::to_string(n) + ":" + when));
                }
            }
            for (const std::string& fault : FaultTrial::ServerFaults(road == 1))
                trials.push_back(Trial(road, fault, Process::None, ""));
            for (const std::string& line : lines[road])
                trials.push_back(Trial(road, "none", Process::KillLine, line));
            for (const char* limit : {"65536", "1048576", "2097152", "3145728"})
                trials.push_back(Trial(road, "none", Process::FileSize, limit));
            if (environment.canMount) {
                // A fresh install starts on an empty disk, while an upgrade must first fit the
                // version it starts from. With 2.5 MiB there and 1 MiB extra the sum of 3.5 MiB is
                // rounded up to "4m".
                const uintmax_t base = road == 0 ? 0 : startBytes;
                for (uintmax_t extra : {1u << 20, 3u << 20, 5u << 20})
                    trials.push_back(Trial(road, "none", Process::SmallDisk, Mebibytes(base + extra)));
            }
            for (const char* label : kRoadLabels) {
                const int last = count(bounds[road], label);
                // First, middle and last call: 9 calls give 1, 5 and 9. The test below drops the
                // zeros that come out for a step without calls.
                for (int n : {1, (last + 1) / 2, last}) {
                    if (n > 0)
                        trials.push_back(Trial(road, "none", Process::NoSpace,
                                               std::string(label) + ":" + std::to_string(n)));
                }
            }
        }
        for (int n = 1; n <= count(dropBounds, "drop"); ++n) {
            for (const char* when : {"before", "after"})
                trials.push_back(
                    Trial(1, "replayed-older", Process::KillCall, "drop:" + std::to_string(n) + ":" + when));
        }
        // Random ones up to the number asked for: a kill at any counted call (the other writes
        // too), a server fault with a kill in the download, space running out anywhere.
        const char* const anyLabel[] = {"download", "staging", "unpack", "swap", "other"};
        // Only fills up: when the boundary trials already reach the number asked for, no random
        // one is added, and none of the boundary trials is cut.
        while (static_cast<int>(trials.size()) < options.trials) {
            const size_t road = static_cast<size_t>(random() % 2);
            // Of the four values, 0 and 1 give a plain kill, 2 a server fault with a kill and 3 a
            // full disk, so about half of the random trials are plain kills.
            const int kind = static_cast<int>(random() % 4);
            const std::string label = anyLabel[random() % 5];
            const std::string when = random() % 2 ? "before" : "after";
            const int n = pick(count(bounds[road], label));
            if (kind <= 1) {
                trials.push_back(
                    Trial(road, "none", Process::KillCall, label + ":" + std::to_string(n) + ":" + when));
            } else if (kind == 2) {
                // Depends on the road, as the upgrade passes a different flag and may get another
                // choice of faults.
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
    // Numbered before the run because RunAll names the folders by id. The numbers follow the list
    // and not the threads, so a trial's id does not depend on the number of jobs.
    for (size_t i = 0; i < trials.size(); ++i) trials[i].id = static_cast<int>(i + 1);
    std::cerr << "fault_runner: " << trials.size() << " trials\n";

    const std::vector<TrialResult> results =
        RunAll(trials, environment, options.folder, options.jobs, options.keep, true);
    Faults::FaultTable table;
    for (const TrialResult& result : results) table.Add(result);
    std::cout << table.Markdown() << std::flush;
    int failures = 0;
    for (const TrialResult& result : results) {
        if (!result.Failed()) continue;
        ++failures;
        // The first 20 failures are described in full; later ones are still counted, so that one
        // broken step does not flood the output.
        if (failures > 20) continue;
        std::cout << "\nBROKE A GOAL: " << result.trial.Describe(content)
                  << "\n  after the fault: " << result.afterFaultName << " " << result.afterFault.problem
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
    // After a failure the folder stays, so the paths printed above can be opened.
    if (failures == 0 && !options.keep) fs::remove_all(options.folder);
    // The exit status is the table's own verdict on the results; failures decides only what is
    // printed and whether the folder is removed.
    return table.Clean() ? 0 : 1;
}
