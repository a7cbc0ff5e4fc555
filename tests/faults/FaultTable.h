#pragma once

// The summary of a fault run as a Markdown table: the trials, the faults by kind (by what
// happened: a fault whose run ended before its point counts as that), the state of the version
// folder after each fault and after the fresh start ("LOST": none where a verified folder was),
// how the fresh start ended, and the counts whose goal is zero.
//
//   Faults::FaultTable table;
//   for (const auto& result : results) table.Add(result);
//   std::cout << table.Markdown();

#include <map>
#include <string>

#include "tests/faults/FaultTrial.h"

namespace Faults {

class FaultTable {
public:
    void Add(const TrialResult& result);
    std::string Markdown() const;
    // Whether any trial broke a goal.
    bool Clean() const { return failed_ == 0; }

private:
    int trials_ = 0;
    int failed_ = 0;
    std::map<std::string, int> roads_;
    std::map<std::string, int> kinds_;
    std::map<std::string, int> afterFault_;
    std::map<std::string, int> afterStart_;
    int reachedGame_ = 0;
    int tip_ = 0;
    int neither_ = 0;
    int faultRunHandedOver_ = 0;
    int stagingLeftAfterFault_ = 0;
    int stagingLeftAfterStart_ = 0;
    int mixedOrUnverified_ = 0;
    int lost_ = 0;
    int appliedUndone_ = 0;
    int notRecovered_ = 0;
    int recovered_ = 0;
    int answering_ = 0;
    int powerCuts_ = 0;
    int realCuts_ = 0;
    int wrongModules_ = 0;
    int escaped_ = 0;
};

}  // namespace Faults
