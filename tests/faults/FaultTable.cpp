#include "tests/faults/FaultTable.h"

#include <fmt/format.h>

#include <algorithm>

namespace Faults {

void FaultTable::Add(const TrialResult& result) {
    ++trials_;
    if (result.Failed()) ++failed_;
    static const char* const kRoads[] = {"fresh install, 1000 -> 1001", "upgrade, 1001 -> 1002",
                                         "drop (Update.ver of another app) then 1000 -> 1002"};
    ++roads_[kRoads[std::min<size_t>(result.trial.road, 2)]];
    for (const std::string& kind : result.Kinds()) ++kinds_[kind];
    if (result.trial.process == FaultTrial::Process::PowerCut) ++powerCuts_;
    if (result.trial.process == FaultTrial::Process::RealCut) ++realCuts_;
    if (result.AppliedUndone()) ++appliedUndone_;
    if (result.trial.answerTips) {
        ++answering_;
        if (result.NotRecovered()) {
            ++notRecovered_;
        } else {
            ++recovered_;
        }
    }
    ++afterFault_[result.afterFaultName];
    ++afterStart_[result.afterStartName];
    if (result.reachedGame) {
        ++reachedGame_;
    } else if (result.tip) {
        ++tip_;
    } else {
        ++neither_;
    }
    if (result.faultRunHandedOver) ++faultRunHandedOver_;
    if (result.afterFault.stagingLeft) ++stagingLeftAfterFault_;
    if (result.afterStart.stagingLeft) ++stagingLeftAfterStart_;
    for (const std::string* name : {&result.afterFaultName, &result.afterStartName}) {
        if (*name == "MIXED" || *name == "UNVERIFIED") ++mixedOrUnverified_;
        if (*name == "LOST") ++lost_;
    }
    wrongModules_ += result.wrongModules;
    if (result.escaped) ++escaped_;
}

std::string FaultTable::Markdown() const {
    std::string out = "| What | Count |\n|---|---:|\n";
    auto row = [&out](const std::string& what, int count) {
        out += fmt::format("| {} | {} |\n", what, count);
    };
    auto section = [&out](const std::string& title) { out += fmt::format("| **{}** | |\n", title); };
    row("Trials", trials_);
    for (const auto& [road, count] : roads_) row("&nbsp;&nbsp;road: " + road, count);
    row("&nbsp;&nbsp;power cuts (model)", powerCuts_);
    row("&nbsp;&nbsp;power cuts (ext4 image on a loop device)", realCuts_);
    row("&nbsp;&nbsp;tips answered in the faulty run (the host retries)", answering_);
    section("Faults by kind");
    for (const auto& [kind, count] : kinds_) row(kind, count);
    const char* const states[] = {"old", "new", "none", "LOST", "MIXED", "UNVERIFIED"};
    section("Version folder after the fault");
    for (const char* state : states) {
        auto it = afterFault_.find(state);
        row(std::string(state) + (state[0] == 'o' || state[0] == 'n' ? " folder" : ""),
            it == afterFault_.end() ? 0 : it->second);
    }
    row("staging folder left (removed by the next start)", stagingLeftAfterFault_);
    row("faulty run reached the game (or the cut came after it)", faultRunHandedOver_);
    row("faulty run that answered its tips and ended at the new folder", recovered_);
    section("Fresh start (no fault, good server)");
    for (const char* state : states) {
        auto it = afterStart_.find(state);
        row(std::string(state) + (state[0] == 'o' || state[0] == 'n' ? " folder" : ""),
            it == afterStart_.end() ? 0 : it->second);
    }
    row("reached the game (hand-over)", reachedGame_);
    row("stopped at a tip", tip_);
    row("reached neither", neither_);
    row("staging folder left", stagingLeftAfterStart_);
    section("Goals (0)");
    row("mixed or unverified folders found", mixedOrUnverified_);
    row("verified folders lost (none after the fault)", lost_);
    row("updates reported applied and not in the folder after the fault", appliedUndone_);
    row("trials answering their tips that did not end at the new folder", notRecovered_);
    row("modules run that were not the verified one", wrongModules_);
    row("files written outside the version folder", escaped_);
    row("trials that broke a goal", failed_);
    return out;
}

}  // namespace Faults
