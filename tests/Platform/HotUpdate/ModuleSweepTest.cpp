// One-byte changes of the sample module, each loaded in a child: every byte of the parts the
// dynamic loader reads as structures before any of the module's code runs (the ELF header, the
// program headers, the dynamic section and the data segments that hold the dynamic tables and the
// module's table) and a stride over the rest. Every child must end loaded or refused by the
// loader, never killed.
// Left out are the bytes only the module's code could judge (SampleModuleLayout::CodeChoices).

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/Platform/HotUpdate/ModuleLoadProbe.h"
#include "tests/Platform/HotUpdate/SampleModuleLayout.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Bytes = std::vector<uint8_t>;
using HotUpdateTest::BytePatch;
using HotUpdateTest::ProbeOutcome;
using HotUpdateTest::SampleModuleLayout;

Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The loader runs on the engine's main thread, which the engine fixture sets up.
class ModuleSweepTest : public TestSupport::EngineTestBase {};

TEST_F(ModuleSweepTest, EveryOneByteChangeEndsLoadedOrRefused) {
    // The sample game as it ships, built without the sanitizers (see tests/CMakeLists.txt).
    const Bytes module = ReadAll(SWEEP_MODULE_FILE);
    ASSERT_GT(module.size(), sizeof(Elf64_Ehdr));
    const SampleModuleLayout layout(module);
    const std::set<uint64_t> codeChoices = layout.CodeChoices();
    // Each byte takes one other value: its bits turned, or only its low or its high bit, in turn,
    // so that every field sees small and large changes.
    constexpr uint8_t kFlips[] = {0xff, 0x01, 0x80};
    constexpr size_t kStride = 211;
    std::vector<BytePatch> patches;
    for (size_t offset = 0; offset < module.size(); ++offset) {
        if (codeChoices.count(offset) != 0 || (!layout.Dense(offset) && offset % kStride != 0)) continue;
        patches.emplace_back(offset, static_cast<uint8_t>(module[offset] ^ kFlips[offset % 3]));
    }

    const auto results = HotUpdateTest::ProbeLoads(module, patches, 4);
    std::map<ProbeOutcome, size_t> counts;
    std::vector<std::string> findings;
    for (size_t i = 0; i < results.size(); ++i) {
        ++counts[results[i].outcome];
        if (!results[i].EndedCleanly()) {
            findings.push_back("byte " + std::to_string(patches[i].first) + " = " + std::to_string(patches[i].second) +
                               ": " + results[i].Describe());
        }
    }
    for (size_t i = 0; i < findings.size() && i < 20; ++i) ADD_FAILURE() << findings[i];
    EXPECT_TRUE(findings.empty()) << findings.size() << " of " << patches.size()
                                  << " changed modules did not end loaded or refused";
    // The sweep reaches both ends: most changes are refused, some load.
    EXPECT_GT(counts[ProbeOutcome::Refused], patches.size() / 4);
    EXPECT_GT(counts[ProbeOutcome::Loaded], 0u);
}

}  // namespace
