#include "tests/faults/FaultTrial.h"

#include <sys/mount.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/faults/FaultServer.h"
#include "tests/faults/HostRun.h"

namespace Faults {

namespace fs = std::filesystem;

namespace {

// A start that reaches neither within this time is counted as stuck.
constexpr double kFaultRunSeconds = 25;
constexpr double kFreshStartSeconds = 60;
// Ample space for the fresh start on a small disk.
constexpr const char* kRoomyDisk = "size=256m";

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The editions named by the run's "game: edition=" lines.
std::vector<std::string> Editions(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that start with the 14-character prefix count: "game: edition=abc" yields
        // "abc".
        if (line.rfind("game: edition=", 0) == 0) found.push_back(line.substr(14));
    }
    return found;
}

// Whether two folders hold the same names with the same bytes.
bool SameTree(const fs::path& a, const fs::path& b) {
    auto listing = [](const fs::path& root) {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().lexically_relative(root).generic_string();
            files[name] = it->is_directory(ec) ? "/" : ReadAll(it->path());
        }
        return files;
    };
    return listing(a) == listing(b);
}

// The name of a folder state on this road. A road that starts from a verified folder and ends
// with none has lost it; the drop road's own starting folder, untouched, is its "old" one.
std::string NameOf(const FolderState& state, const Road& road, const fs::path& data,
                   const TrialEnvironment& environment) {
    if (road.brokenStart && state.kind != FolderState::Kind::None && state.kind != FolderState::Kind::Verified &&
        SameTree(data / "Version", environment.dropStart))
        return "old";
    switch (state.kind) {
        case FolderState::Kind::None:
            return road.from != 1000 && !road.brokenStart ? "LOST" : "none";
        case FolderState::Kind::Verified:
            if (state.version == road.to) return "new";
            if (state.version == road.from) return "old";
            return "UNVERIFIED";
        default:
            return FolderState::Name(state.kind);
    }
}

// The module a hand-over must have used for this folder: the folder's verified module, else the
// app's own.
std::string ExpectedEdition(const FolderState& state, const FaultContent& content) {
    // For a folder that is neither absent nor verified, the result is a phrase instead of an
    // edition, so a hand-over from it is counted as wrong.
    if (state.kind == FolderState::Kind::None) return content.EditionOf("");
    if (state.kind != FolderState::Kind::Verified) return "no hand-over";
    return content.EditionOf(state.moduleSha256);
}

// Clearing first removes whatever an earlier fault installed, and resets the hit counts with it.
// The list states the package's true size.
void ServeGood(FaultServer& server, const FaultContent& content, const Road& road) {
    server.Clear();
    server.Set(content.configPath, FaultAnswer::Body(content.config));
    server.Set(road.MaxVersionPath(content.appVersion),
               FaultAnswer::Body("faults," + std::to_string(road.to)));
    server.Set(road.ListPath(content.appVersion), FaultAnswer::Body(road.List(road.package.size())));
    server.Set(road.PackagePath(content.appVersion), FaultAnswer::Body(road.package));
    if (!road.fallbackName.empty())
        server.Set(road.FallbackPath(content.appVersion), FaultAnswer::Body(road.fallback));
}

void ServeFault(FaultServer& server, const FaultContent& content, const Road& road,
                const std::string& fault, bool once) {
    auto set = [&server, once](const std::string& path, FaultAnswer answer) {
        if (once) {
            server.SetOnce(path, std::move(answer));
        } else {
            server.Set(path, std::move(answer));
        }
    };
    const std::string package = road.PackagePath(content.appVersion);
    const size_t size = road.package.size();
    FaultAnswer answer = FaultAnswer::Body(road.package);
    if (fault == "none") return;
    if (fault == "truncated-body") {
        answer.sendBytes = size / 2;
    } else if (fault == "over-long-body") {
        answer.body += std::string(4096, 'x');
    } else if (fault == "short-content-length") {
        answer.contentLength = size - 4096;
    } else if (fault == "long-content-length") {
        answer.contentLength = size + 4096;
    } else if (fault == "status-404") {
        answer = FaultAnswer::Body("missing", 404);
    } else if (fault == "status-500") {
        answer = FaultAnswer::Body("broken", 500);
    } else if (fault == "stall") {
        answer.sendBytes = size / 3;
        answer.stall = true;
    } else if (fault == "reset") {
        answer.sendBytes = size * 2 / 3;
        answer.reset = true;
    } else if (fault == "lookup-500") {
        set(road.MaxVersionPath(content.appVersion), FaultAnswer::Body("broken", 500));
        return;
    } else if (fault == "list-reset") {
        FaultAnswer list = FaultAnswer::Body(road.List(size));
        list.sendBytes = 20;
        list.reset = true;
        set(road.ListPath(content.appVersion), list);
        return;
    } else {
        // A hostile package: whole, announced honestly and listed with its own size.
        const std::string& bytes = road.hostile.at(fault);
        answer = FaultAnswer::Body(bytes);
        set(road.ListPath(content.appVersion), FaultAnswer::Body(road.List(bytes.size())));
    }
    set(package, answer);
}

}  // namespace

// Names up to "list-reset" have their own branch in ServeFault; the later ones must be keys of the
// road's hostile packages.
std::vector<std::string> FaultTrial::ServerFaults(bool upgrade) {
    std::vector<std::string> faults{"truncated-body",
                                    "over-long-body",
                                    "short-content-length",
                                    "long-content-length",
                                    "status-404",
                                    "status-500",
                                    "stall",
                                    "reset",
                                    "lookup-500",
                                    "list-reset",
                                    "corrupt-bytes",
                                    "tampered-signature",
                                    "zip-dotdot",
                                    "zip-absolute",
                                    "zip-symlink",
                                    "zip-bomb"};
    if (upgrade) faults.push_back("replayed-older");
    return faults;
}

std::string FaultTrial::Step(const TrialEnvironment& environment) const {
    switch (process) {
        case Process::KillCall:
        case Process::NoSpace:
        case Process::Fail:
        case Process::RealCut:
            return spec.substr(0, spec.find(':'));
        case Process::PowerCut: {
            const PowerCutBase& from = environment.cutBases.at(static_cast<size_t>(base));
            const size_t calls = std::stoul(spec);
            if (from.applied != std::string::npos && calls >= from.applied) return "after applied";
            // A cut between two calls belongs to the step of the call it follows (the first
            // call's step for a cut before it).
            return from.model->LabelOf(std::max<size_t>(calls, 1));
        }
        default:
            return "";
    }
}

std::vector<std::string> TrialResult::Kinds() const {
    std::vector<std::string> kinds;
    const FaultTrial& t = trial;
    if (t.server != "none")
        kinds.push_back("server: " + t.server + (t.serverOnce ? " (once, host retries)" : "") +
                        (t.server == "stall" ? (t.lowSpeedSeconds > 0 ? ", stall time-out " +
                                                                            std::to_string(t.lowSpeedSeconds) + " s"
                                                                      : ", the host's own stall time-out")
                                             : ""));
    const std::string label = t.spec.substr(0, t.spec.find(':'));
    const bool pointFault = t.process == FaultTrial::Process::KillCall || t.process == FaultTrial::Process::NoSpace ||
                            t.process == FaultTrial::Process::Fail || t.process == FaultTrial::Process::RealCut;
    if (pointFault && !fired) {
        kinds.push_back(std::string("ended ") + (faultRunTip ? "at a tip" : "otherwise") +
                        " before its fault point (" + label + ")");
        return kinds;
    }
    switch (t.process) {
        case FaultTrial::Process::None:
            break;
        case FaultTrial::Process::KillCall:
            kinds.push_back("SIGKILL at a file call: " + label);
            break;
        case FaultTrial::Process::KillLine:
            kinds.push_back("SIGKILL on an output line: " + t.spec.substr(0, t.spec.find(':')));
            break;
        case FaultTrial::Process::NoSpace:
            kinds.push_back("ENOSPC from a file call on: " + label);
            break;
        case FaultTrial::Process::Fail: {
            const size_t second = t.spec.find(':', t.spec.find(':') + 1);
            const std::string error = t.spec.substr(second + 1, 3) == "EIO" ? "EIO" : "ENOSPC";
            kinds.push_back(error + " from one file call" + (t.answerTips ? " (host retries)" : "") + ": " + label);
            break;
        }
        case FaultTrial::Process::FileSize:
            kinds.push_back("file-size limit (EFBIG)");
            break;
        case FaultTrial::Process::SmallDisk:
            kinds.push_back("small tmpfs disk (ENOSPC)");
            break;
        case FaultTrial::Process::PowerCut:
            kinds.push_back("power cut (model): " + step);
            break;
        case FaultTrial::Process::RealCut:
            kinds.push_back("power cut (ext4 image on a loop device): " + label);
            break;
    }
    if (kinds.empty()) kinds.push_back("no fault");
    return kinds;
}

std::string FaultTrial::Describe(const FaultContent& content) const {
    static const char* const kProcess[] = {"none",  "kill-call", "kill-line", "enospc",  "fail",
                                           "fsize", "tmpfs",     "power-cut", "real-cut"};
    return "trial " + std::to_string(id) + ": road " + content.roads[road].name + ", server " + server +
           (serverOnce ? " once" : "") + ", process " + kProcess[static_cast<int>(process)] +
           (spec.empty() ? "" : " " + spec) + (base >= 0 ? " of traced run " + std::to_string(base) : "") +
           (answerTips ? ", tips answered" : "");
}

bool TrialResult::AppliedUndone() const { return faultRunHandedOver && afterFaultName != "new"; }

bool TrialResult::NotRecovered() const {
    return trial.answerTips && !(faultRunHandedOver && afterFaultName == "new");
}

bool TrialResult::Failed() const {
    const auto bad = [](const std::string& name) {
        return name == "MIXED" || name == "UNVERIFIED" || name == "LOST";
    };
    return bad(afterFaultName) || bad(afterStartName) || wrongModules > 0 || (!reachedGame && !tip) ||
           afterStart.stagingLeft || escaped || AppliedUndone() || NotRecovered();
}

TrialResult FaultTrial::Run(const TrialEnvironment& environment, const fs::path& folder) const {
    const FaultContent& content = *environment.content;
    const Road& chosen = content.roads[road];
    const VersionFolderCheck check(content.publicKey, content.appVersion);
    TrialResult result;
    result.trial = *this;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = folder / "data";
    fs::create_directories(data);
    bool mounted = false;
    if (process == Process::SmallDisk) {
        const std::string options = "size=" + spec;
        mounted = ::mount("tmpfs", data.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted) result.problem = "cannot mount a tmpfs";
    }
    std::unique_ptr<RealCutDisk::Image> image;
    if (process == Process::RealCut) {
        image = environment.realDisk->MakeImage("trial-" + std::to_string(id));
        if (!image->Mount(data, &result.problem)) throw std::runtime_error(result.problem);
    }
    std::string cutProblem;
    if (process == Process::PowerCut) {
        // The state a cut leaves, built from the traced run: no faulty run of its own.
        const PowerCutBase& from = environment.cutBases.at(static_cast<size_t>(base));
        fs::remove(data);
        const size_t calls = std::stoul(spec);
        result.problem = from.model->Build(calls, data);
        result.fired = true;
        result.faultRunHandedOver = from.applied != std::string::npos && calls >= from.applied;
        result.step = Step(environment);
    } else if (chosen.from != 1000) {
        std::error_code ec;
        fs::copy(chosen.brokenStart ? environment.dropStart : environment.upgradeStart, data / "Version",
                 fs::copy_options::recursive, ec);
        if (ec) result.problem = "cannot place the starting folder: " + ec.message();
    }
    if (image) image->Flush();
    if (trace) PowerCutModel::TakeSnapshot(data, folder / "snapshot");
    FaultServer contentHost(content.certificates);
    ServeGood(contentHost, content, chosen);
    ServeFault(contentHost, content, chosen, server, serverOnce);
    const fs::path settings = folder / "settings.json";
    std::ofstream(settings, std::ios::binary) << content.Settings(data, contentHost.port()).dump(2);

    HostRun faulty;
    faulty.program = environment.hostProgram;
    faulty.arguments = {"--settings", settings.string(), "--headless", "--auto"};
    faulty.folder = folder;
    faulty.name = "fault";
    faulty.environment = {{"LD_PRELOAD", environment.preloadLibrary.string()},
                          {"FAULT_ROOT", data.string()},
                          {"FAULT_FIRED", (folder / "fired").string()}};
    // A host built with AddressSanitizer wants its runtime first; the preloaded library uses
    // nothing of it, so the check of the order is left out.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    faulty.environment["ASAN_OPTIONS"] =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    if (trace) {
        fs::create_directories(folder / "store");
        faulty.environment["FAULT_TRACE"] = (folder / "trace.txt").string();
        faulty.environment["FAULT_STORE"] = (folder / "store").string();
    }
    if (process == Process::KillCall) faulty.environment["FAULT_KILL"] = spec;
    if (process == Process::RealCut) faulty.environment["FAULT_STOP"] = spec;
    if (process == Process::NoSpace) faulty.environment["FAULT_ENOSPC"] = spec;
    if (process == Process::Fail) faulty.environment["FAULT_FAIL"] = spec;
    if (lowSpeedSeconds > 0) faulty.environment["FAULT_LOW_SPEED_TIME"] = std::to_string(lowSpeedSeconds);
    if (process == Process::FileSize) faulty.fileSizeLimit = std::stoull(spec);
    // A tip ends the faulty run (the player gives up there), unless the host answers it.
    if (!answerTips) faulty.killOn = {"\ntip: "};
    if (process == Process::KillLine) faulty.killOn.push_back("\n" + spec + "\n");
    // A stall runs past the host's own stall time-out.
    faulty.limitSeconds = kFaultRunSeconds + (server == "stall" ? 30 + lowSpeedSeconds : 0) +
                          (answerTips ? kFaultRunSeconds : 0);
    if (image) {
        faulty.onStopped = [&image, &cutProblem] {
            if (!image->Cut(&cutProblem)) cutProblem = "no copy at the cut: " + cutProblem;
        };
    }
    if (process != Process::PowerCut) {
        const HostRun::Result first = faulty.Start();
        result.faultOut = first.out;
        result.faultRunTip = first.out.find("\ntip: ") != std::string::npos;
        result.fired = fs::exists(folder / "fired");
        if (trace) result.trace = ReadAll(folder / "trace.txt");
        if (image && !image->MountCut(&cutProblem)) throw std::runtime_error(cutProblem);
        if (!cutProblem.empty()) result.problem = cutProblem;
    }

    result.afterFault = check.Check(data);
    result.afterFaultName = NameOf(result.afterFault, chosen, data, environment);
    for (const std::string& edition : Editions(result.faultOut)) {
        result.faultRunHandedOver = true;
        // After a real cut the folder is what the cut left, not what the module was read from:
        // an applied update that the cut undid counts as that.
        if (process != Process::RealCut && edition != ExpectedEdition(result.afterFault, content))
            ++result.wrongModules;
    }
    std::error_code ec;
    result.escaped = fs::exists(fs::symlink_status(content.absoluteEscape, ec)) ||
                     fs::exists(fs::symlink_status(data / "escaped.txt", ec)) ||
                     fs::exists(fs::symlink_status(folder / "escaped.txt", ec));

    // The fresh start: no fault, a good server, room enough.
    if (mounted) ::mount("tmpfs", data.c_str(), "tmpfs", MS_REMOUNT, kRoomyDisk);
    ServeGood(contentHost, content, chosen);
    HostRun fresh;
    fresh.program = environment.hostProgram;
    fresh.arguments = faulty.arguments;
    fresh.folder = folder;
    fresh.name = "start";
    fresh.killOn = {"\ntip: "};
    // The game's module has run once its edition is printed: nothing is left to see.
    fresh.killAfterLine = {"\ngame: edition="};
    fresh.limitSeconds = kFreshStartSeconds;
    const HostRun::Result second = fresh.Start();
    result.startOut = second.out;
    result.afterStart = check.Check(data);
    result.afterStartName = NameOf(result.afterStart, chosen, data, environment);
    result.reachedGame = second.out.find("\nhand-over: ") != std::string::npos;
    result.tip = !result.reachedGame && second.killed && !second.timedOut;
    for (const std::string& edition : Editions(second.out)) {
        if (edition != ExpectedEdition(result.afterStart, content)) ++result.wrongModules;
    }
    if (result.reachedGame && Editions(second.out).empty()) ++result.wrongModules;

    if (mounted) ::umount2(data.c_str(), MNT_DETACH);
    return result;
}

}  // namespace Faults
