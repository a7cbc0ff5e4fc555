// The loader's own reads of a module's table, against modules whose table was damaged in one
// place: a count that reaches past the table's segment, and a pointer that is no longer aligned.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/HotUpdateModuleTable.h"
#include "tests/Platform/HotUpdate/ModuleLoadProbe.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Bytes = std::vector<uint8_t>;
using HotUpdate::ValueKind;
using HotUpdateTest::BytePatch;

Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename T>
T At(const Bytes& bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Where the sample module's table lies in its file: the module is opened by path once, its table
// found through its entry, and the table's addresses turned back into file offsets.
class SampleTable {
public:
    SampleTable() : module_(ReadAll(GAME_MODULE_FILE)) {
        void* handle = dlopen(GAME_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        link_map* map = nullptr;
        dlinfo(handle, RTLD_DI_LINKMAP, &map);
        base_ = map->l_addr;
        table_ = reinterpret_cast<HotUpdateModuleFunction>(dlsym(handle, HOT_UPDATE_MODULE_ENTRY))();
    }

    const Bytes& Module() const { return module_; }
    const HotUpdateModuleTable& Table() const { return *table_; }

    // The file offset of a place in the loaded module.
    uint64_t FileOffset(const void* place) const {
        const uint64_t vaddr = reinterpret_cast<uintptr_t>(place) - base_;
        const auto header = At<Elf64_Ehdr>(module_, 0);
        for (size_t i = 0; i < header.e_phnum; ++i) {
            const auto p = At<Elf64_Phdr>(module_, header.e_phoff + i * sizeof(Elf64_Phdr));
            if (p.p_type == PT_LOAD && vaddr >= p.p_vaddr && vaddr < p.p_vaddr + p.p_filesz)
                return p.p_offset + (vaddr - p.p_vaddr);
        }
        ADD_FAILURE() << "no file bytes hold " << vaddr;
        return 0;
    }

    // The file offset of the addend of the relocation that fills a pointer of the table.
    uint64_t AddendOf(const void* slot) const {
        const uint64_t vaddr = reinterpret_cast<uintptr_t>(slot) - base_;
        const auto header = At<Elf64_Ehdr>(module_, 0);
        for (size_t i = 0; i < header.e_shnum; ++i) {
            const auto section = At<Elf64_Shdr>(module_, header.e_shoff + i * sizeof(Elf64_Shdr));
            if (section.sh_type != SHT_RELA) continue;
            for (uint64_t at = section.sh_offset; at < section.sh_offset + section.sh_size; at += sizeof(Elf64_Rela)) {
                if (At<Elf64_Rela>(module_, at).r_offset == vaddr) return at + offsetof(Elf64_Rela, r_addend);
            }
        }
        ADD_FAILURE() << "no relocation fills " << vaddr;
        return 0;
    }

private:
    Bytes module_;
    uintptr_t base_ = 0;
    const HotUpdateModuleTable* table_ = nullptr;
};

class ModuleTableReadTest : public TestSupport::EngineTestBase {
protected:
    const SampleTable sample;
};

TEST_F(ModuleTableReadTest, ATypeCountPastTheTablesSegmentIsRefused) {
    ASSERT_EQ(sample.Table().typeCount, 1u);
    // The count's fifth byte set: 2^32 + 1 types, far past the segment the table lies in.
    const BytePatch patch[] = {{sample.FileOffset(&sample.Table().typeCount) + 4, 0x01}};
    const auto result = HotUpdateTest::ProbeLoad(HotUpdateTest::Patched(sample.Module(), patch));
    EXPECT_EQ(result.outcome, HotUpdateTest::ProbeOutcome::Refused) << result.Describe();
    EXPECT_EQ(result.message,
              "BadImageFormatException: the module's table is malformed: the types reach past the module's "
              "segment (4294967297)");
}

TEST_F(ModuleTableReadTest, AMisalignedParameterListIsReadWithoutAMisalignedLoad) {
    const HotUpdateMethodEntry& createNew = sample.Table().types[0].methods[0];
    ASSERT_STREQ(createNew.name, "CreateNew");
    // The relocation that fills the parameter list's pointer points one byte further.
    const uint64_t addend = sample.AddendOf(&createNew.parameterKinds);
    const BytePatch patch[] = {{addend, static_cast<uint8_t>(sample.Module()[addend] + 1)}};
    const Bytes patched = HotUpdateTest::Patched(sample.Module(), patch);
    const auto assembly = HotUpdate::Assembly::Load(patched);
    const HotUpdate::MethodInfo* method = assembly->GetType("GameManager")->GetMethod("CreateNew");
    ASSERT_NE(method, nullptr);
    // One byte on, each kind reads as a value no kind has: the parameters read as null.
    EXPECT_EQ(method->ParameterKinds(), std::vector<ValueKind>(4, ValueKind::Null));
}

}  // namespace
