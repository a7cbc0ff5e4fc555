// Fuzzed changes of the sample game module, loaded the way the launcher loads "eg1.bin" once it is
// unscrambled: the input is a list of patches, five bytes each (a little-endian offset, taken
// modulo the module's size, and the byte to put there), applied to the module built by Game/.
// Each patched module is loaded in a child of its own (the image check, the dynamic loader, the
// table read, the lookup of GameManager.CreateNew by name), since a module that faults takes its
// process down. The child must end loaded or refused by the loader's own error; a child killed by
// a signal, ended by the dynamic loader's fatal exit 127, over 5 s (its alarm), or ended in any
// other way is a finding. Patches on the bytes only the module's code could judge
// (SampleModuleLayout::CodeChoices: the code, code addresses and the symbols of relocations) are
// dropped, as in the tests' sweep: no check of the image can tell a right one from a wrong one.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzEnvironment.h"
#include "tests/Platform/HotUpdate/ModuleLoadProbe.h"
#include "tests/Platform/HotUpdate/SampleModuleLayout.h"

namespace {

constexpr size_t kPatchSize = 5;
constexpr size_t kMaxPatches = 64;

const std::vector<uint8_t>& SampleModule() {
    static const std::vector<uint8_t> module = [] {
        std::ifstream in(GAME_MODULE_FILE, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return module;
}

const std::set<uint64_t>& CodeChoices() {
    static const std::set<uint64_t> offsets = HotUpdateTest::SampleModuleLayout(SampleModule()).CodeChoices();
    return offsets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment::Once();
    const std::vector<uint8_t>& module = SampleModule();
    Fuzz::Check(!module.empty(), "the sample module is missing");
    std::vector<HotUpdateTest::BytePatch> patches;
    for (size_t at = 0; at + kPatchSize <= size && patches.size() < kMaxPatches; at += kPatchSize) {
        const uint32_t offset = uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                                uint32_t{data[at + 3]} << 24;
        const size_t place = offset % module.size();
        if (CodeChoices().count(place) == 0) patches.emplace_back(place, data[at + 4]);
    }
    const HotUpdateTest::ProbeResult result =
        HotUpdateTest::ProbeLoad(HotUpdateTest::Patched(module, patches), 5);
    if (!result.EndedCleanly()) Fuzz::Fail("a patched module did not end loaded or refused: " + result.Describe());
    if (result.outcome == HotUpdateTest::ProbeOutcome::Refused) {
        Fuzz::Check(result.message.rfind("BadImageFormatException: ", 0) == 0,
                    "a refusal does not read as the loader's error: " + result.message);
    }
    return 0;
}
