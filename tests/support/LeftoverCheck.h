#pragma once

// Finds the work a test left behind (see Leftover.h) and reports it as test failures. The
// fixtures run it in TearDown, before the reset that would hide the work:
//
//   TestSupport::LeftoverCheck check;
//   check.Allow(TestSupport::Leftover::Messages);   // the test means to leave a reply queued
//   TestSupport::LeftoverCheck::Report(check.EngineLeftovers());
//
// Each description names the kind and what is left: "1 undelivered message (CI.InitSDKSuccess)".

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Leftover.h"

namespace TestSupport {

class LeftoverCheck {
public:
    void Allow(Leftover kind) { allowed_.insert(kind); }
    bool Allows(Leftover kind) const { return allowed_.count(kind) != 0; }

    // The engine's leftovers that are not allowed: queued messages, running routines, a pending
    // scene load. Empty when the test finished its work.
    std::vector<std::string> EngineLeftovers() const;
    // The description of `liveHandles` unreleased Java handles, when not allowed and not zero.
    std::vector<std::string> JavaHandleLeftovers(size_t liveHandles) const;

    // One non-fatal failure per description.
    static void Report(const std::vector<std::string>& leftovers);

private:
    std::set<Leftover> allowed_;
};

}  // namespace TestSupport
