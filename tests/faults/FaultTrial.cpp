/*
 * Runs one trial from an empty folder to a verdict. The host program is started against a server
 * with one thing wrong and, if asked, a process fault; the data folder is judged, and the host is
 * started again without faults and judged again. ServeGood installs the complete set of answers
 * and ServeFault then overwrites those its fault touches, so their order matters. Each folder
 * state is turned into a name relative to the road and into the module edition a hand-over should
 * have reported, and Failed weighs the findings.
 */
#include "tests/faults/FaultTrial.h"

#include <sys/mount.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The name of a folder state on this road.
std::string NameOf(const FolderState& state, const Road& road) {
    // A properly verified folder still counts as UNVERIFIED if its version is neither end of the
    // road, such as 1000 on the road from 1001 to 1002.
    switch (state.kind) {
        case FolderState::Kind::None:
            return "none";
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

// Starts from the good package and spoils one aspect of it. Branches that fault another path
// return early, which leaves the good package in place.
void ServeFault(FaultServer& server, const FaultContent& content, const Road& road,
                const std::string& fault) {
    const std::string package = road.PackagePath(content.appVersion);
    const size_t size = road.package.size();
    FaultAnswer answer = FaultAnswer::Body(road.package);
    if (fault == "none") return;
    if (fault == "truncated-body") {
        // For 9000 bytes, 4500 are sent while the header still announces 9000.
        answer.sendBytes = size / 2;
    } else if (fault == "over-long-body") {
        // The header follows the longer body, so only the list still gives the true size: 9000
        // listed, 13096 announced and sent.
        answer.body += std::string(4096, 'x');
    } else if (fault == "short-content-length") {
        // The whole body is still sent, 4096 bytes more than announced. The package must be at
        // least that large, or the unsigned subtraction wraps.
        answer.contentLength = size - 4096;
    } else if (fault == "long-content-length") {
        // The connection closes with 4096 announced bytes never sent.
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
        server.Set(road.MaxVersionPath(content.appVersion), FaultAnswer::Body("broken", 500));
        return;
    } else if (fault == "list-reset") {
        FaultAnswer list = FaultAnswer::Body(road.List(size));
        // The reset comes after 20 bytes of the list, while the header announces its full length.
        list.sendBytes = 20;
        list.reset = true;
        server.Set(road.ListPath(content.appVersion), list);
        return;
    } else {
        // A hostile package: whole, announced honestly and listed with its own size.
        const std::string& bytes = road.hostile.at(fault);
        // The list is rewritten to match, so a size check alone cannot reject the package. A fault
        // name with neither a branch nor a hostile entry makes at() throw.
        answer = FaultAnswer::Body(bytes);
        server.Set(road.ListPath(content.appVersion), FaultAnswer::Body(road.List(bytes.size())));
    }
    server.Set(package, answer);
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

std::vector<std::string> FaultTrial::Kinds() const {
    std::vector<std::string> kinds;
    if (server != "none") kinds.push_back("server: " + server);
    // "unpack:12:before" becomes "unpack", so trials that differ only in the call number share a
    // row.
    const std::string label = spec.substr(0, spec.find(':'));
    switch (process) {
        case Process::None:
            break;
        case Process::KillCall:
            kinds.push_back("SIGKILL at a file call: " + label);
            break;
        case Process::KillLine:
            kinds.push_back("SIGKILL on an output line: " + spec.substr(0, spec.find(':')));
            break;
        case Process::NoSpace:
            kinds.push_back("ENOSPC from a file call: " + label);
            break;
        case Process::FileSize:
            kinds.push_back("file-size limit (EFBIG)");
            break;
        case Process::SmallDisk:
            kinds.push_back("small tmpfs disk (ENOSPC)");
            break;
    }
    // The result is never empty, so the table counts each trial under at least one kind.
    if (kinds.empty()) kinds.push_back("no fault");
    return kinds;
}

std::string FaultTrial::Describe(const FaultContent& content) const {
    // Indexed by the enum's value, so the order must follow Process.
    static const char* const kProcess[] = {"none", "kill-call", "kill-line", "enospc", "fsize", "tmpfs"};
    return "trial " + std::to_string(id) + ": road " + content.roads[road].name + ", server " + server +
           ", process " + kProcess[static_cast<int>(process)] + (spec.empty() ? "" : " " + spec);
}

// A staging folder left by the faulty run is not a failure; only one that survives the fresh start
// is.
bool TrialResult::Failed() const {
    const auto bad = [](const std::string& name) { return name == "MIXED" || name == "UNVERIFIED"; };
    return bad(afterFaultName) || bad(afterStartName) || wrongModules > 0 || (!reachedGame && !tip) ||
           afterStart.stagingLeft || escaped;
}

// Deletes everything already in the folder, so each trial needs one that nothing else uses. One
// server lives through both runs, which keeps the port written into the settings valid.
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
    // Mounted before the starting folder is copied, since a later mount would hide the copy. If
    // mounting fails, the trial goes on without it and records the problem.
    if (process == Process::SmallDisk) {
        const std::string options = "size=" + spec;
        mounted = ::mount("tmpfs", data.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted) result.problem = "cannot mount a tmpfs";
    }
    // A road from 1000 is the fresh install and begins without a version folder.
    if (chosen.from != 1000) {
        std::error_code ec;
        fs::copy(environment.upgradeStart, data / "Version", fs::copy_options::recursive, ec);
        if (ec) result.problem = "cannot place the starting folder: " + ec.message();
    }
    FaultServer contentHost(content.certificates);
    ServeGood(contentHost, content, chosen);
    ServeFault(contentHost, content, chosen, server);
    const fs::path settings = folder / "settings.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the host starts.
    std::ofstream(settings, std::ios::binary) << content.Settings(data, contentHost.port()).dump(2);

    HostRun faulty;
    faulty.program = environment.hostProgram;
    faulty.arguments = {"--settings", settings.string(), "--headless", "--auto"};
    faulty.folder = folder;
    faulty.name = "fault";
    faulty.environment = {{"LD_PRELOAD", environment.preloadLibrary.string()}, {"FAULT_ROOT", data.string()}};
    // A host built with AddressSanitizer wants its runtime first; the preloaded library uses
    // nothing of it, so the check of the order is left out.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    faulty.environment["ASAN_OPTIONS"] =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    if (trace) faulty.environment["FAULT_TRACE"] = (folder / "trace.txt").string();
    if (process == Process::KillCall) faulty.environment["FAULT_KILL"] = spec;
    if (process == Process::NoSpace) faulty.environment["FAULT_ENOSPC"] = spec;
    // The spec must be a decimal number here; stoull throws on other text.
    if (process == Process::FileSize) faulty.fileSizeLimit = std::stoull(spec);
    // A tip ends the faulty run: the player gives up there.
    faulty.killOn = {"\ntip: "};
    // The newlines on both sides make the text match a whole line only.
    if (process == Process::KillLine) faulty.killOn.push_back("\n" + spec + "\n");
    faulty.limitSeconds = kFaultRunSeconds;
    const HostRun::Result first = faulty.Start();
    result.faultOut = first.out;
    if (trace) result.trace = ReadAll(folder / "trace.txt");

    // Has to come before the fresh start, which may change what the fault left behind.
    result.afterFault = check.Check(data);
    result.afterFaultName = NameOf(result.afterFault, chosen);
    for (const std::string& edition : Editions(first.out)) {
        result.faultRunHandedOver = true;
        if (edition != ExpectedEdition(result.afterFault, content)) ++result.wrongModules;
    }
    std::error_code ec;
    // Looks at the entry itself without following links, so a dangling symlink counts as an escape
    // too.
    result.escaped = fs::exists(fs::symlink_status(content.absoluteEscape, ec)) ||
                     fs::exists(fs::symlink_status(data / "escaped.txt", ec)) ||
                     fs::exists(fs::symlink_status(folder / "escaped.txt", ec));

    // The fresh start: no fault, a good server, room enough.
    if (mounted) ::mount("tmpfs", data.c_str(), "tmpfs", MS_REMOUNT, kRoomyDisk);
    ServeGood(contentHost, content, chosen);
    HostRun fresh;
    // The preload variables and the file-size limit are not copied from the faulty run; only the
    // program, arguments and folder are shared.
    fresh.program = environment.hostProgram;
    fresh.arguments = faulty.arguments;
    fresh.folder = folder;
    fresh.name = "start";
    fresh.killOn = {"\ntip: "};
    fresh.limitSeconds = kFreshStartSeconds;
    const HostRun::Result second = fresh.Start();
    result.startOut = second.out;
    result.afterStart = check.Check(data);
    result.afterStartName = NameOf(result.afterStart, chosen);
    result.reachedGame = second.out.find("\nhand-over: ") != std::string::npos;
    // The run is killed either on the tip text or at the time limit, so a kill without a timeout
    // means a tip. A start that hangs sets neither flag and fails the trial.
    result.tip = !result.reachedGame && second.killed && !second.timedOut;
    for (const std::string& edition : Editions(second.out)) {
        if (edition != ExpectedEdition(result.afterStart, content)) ++result.wrongModules;
    }
    // A hand-over that names no edition cannot be matched to the folder, so it counts as wrong.
    if (result.reachedGame && Editions(second.out).empty()) ++result.wrongModules;

    // Comes after the last check, because the data folder's contents vanish with the mount. The
    // detach works even while something still holds a file open there.
    if (mounted) ::umount2(data.c_str(), MNT_DETACH);
    return result;
}

}  // namespace Faults
