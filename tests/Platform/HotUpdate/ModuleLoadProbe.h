#pragma once

// Runs the whole load of a game module (the image check, the dynamic loader, the table read and
// the lookup of GameManager.CreateNew by name) in a forked child, so that a module that brings the
// process down only brings the child down. The child holds an alarm of its own: a load that runs
// past the limit ends by SIGALRM, and the parent never waits on a clock.
//
//   const HotUpdateTest::ProbeResult result = HotUpdateTest::ProbeLoad(bytes);
//   if (!result.EndedCleanly()) ... a finding: result.Describe() says how the child ended ...

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace HotUpdateTest {

enum class ProbeOutcome {
    Loaded,     // the module loaded and the launcher's entry was found
    Refused,    // the loader refused it with its own error (HotUpdateException)
    Signal,     // the child was killed by a signal (a fault, an abort, or the alarm)
    LoaderExit, // the child ended with 127, the dynamic loader's fatal exit
    OtherExit,  // the child ended in any other way (an unexpected exception, a sanitizer's exit)
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::OtherExit;
    // The signal or the exit status, as the outcome says.
    int code = 0;
    // What the child reported: the loader's message for Refused.
    std::string message;

    bool EndedCleanly() const { return outcome == ProbeOutcome::Loaded || outcome == ProbeOutcome::Refused; }
    std::string Describe() const;
};

// One change of the sample module: the byte at `offset` becomes `value`.
using BytePatch = std::pair<size_t, uint8_t>;

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, std::span<const BytePatch> patches);

// Loads the bytes in a child that ends within `limitSeconds`.
ProbeResult ProbeLoad(std::span<const uint8_t> bytes, unsigned limitSeconds = 5);

// Loads `module` with each patch applied (one child each, the patch applied in the child), up to
// `parallel` children at a time; the results are in the order of the patches.
std::vector<ProbeResult> ProbeLoads(std::span<const uint8_t> module, std::span<const BytePatch> patches,
                                    unsigned parallel, unsigned limitSeconds = 5);

}  // namespace HotUpdateTest
