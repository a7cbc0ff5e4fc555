// One-byte changes of the sample module, each loaded in a child: every byte of the parts the
// dynamic loader reads as structures before any of the module's code runs (the ELF header, the
// program headers, the dynamic section and the data segments that hold the dynamic tables and the
// module's table) and a stride over the rest. Every child must end loaded or refused by the
// loader, never killed.
//
// Left out are the bytes that only the module's code could judge: the addresses of code the
// loader calls while loading (the initialiser and finaliser, the entries of their arrays, the
// module's function symbols) and which symbol fills each slot of the offset table. A changed one
// still points into the module's code, or names another real symbol, and no check of the image
// can tell the right one from the wrong one.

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

namespace {

using Bytes = std::vector<uint8_t>;
using HotUpdateTest::BytePatch;
using HotUpdateTest::ProbeOutcome;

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

// The sample module as its headers describe it (it is well formed: the loader loads it).
class Layout {
public:
    explicit Layout(const Bytes& module) : module_(module) {
        const auto header = At<Elf64_Ehdr>(module, 0);
        headerEnd_ = header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
        for (size_t i = 0; i < header.e_phnum; ++i) {
            phdrs_.push_back(At<Elf64_Phdr>(module, header.e_phoff + i * sizeof(Elf64_Phdr)));
        }
        for (const Elf64_Phdr& p : phdrs_) {
            if (p.p_type != PT_DYNAMIC) continue;
            for (uint64_t at = p.p_offset;; at += sizeof(Elf64_Dyn)) {
                const auto entry = At<Elf64_Dyn>(module, at);
                if (entry.d_tag == DT_NULL) break;
                dynamic_[entry.d_tag] = {at, entry.d_un.d_val};
            }
        }
    }

    const std::vector<Elf64_Phdr>& Segments() const { return phdrs_; }
    uint64_t HeaderEnd() const { return headerEnd_; }

    uint64_t FileOffset(uint64_t vaddr) const {
        for (const Elf64_Phdr& p : phdrs_) {
            if (p.p_type == PT_LOAD && vaddr >= p.p_vaddr && vaddr < p.p_vaddr + p.p_filesz)
                return p.p_offset + (vaddr - p.p_vaddr);
        }
        ADD_FAILURE() << "no file bytes at " << vaddr;
        return 0;
    }
    bool Has(int64_t tag) const { return dynamic_.count(tag) != 0; }
    uint64_t Value(int64_t tag) const { return dynamic_.at(tag).second; }
    // Where the tag's value lies in the file.
    uint64_t ValueOffset(int64_t tag) const { return dynamic_.at(tag).first + offsetof(Elf64_Dyn, d_un); }

    // The bytes only the module's code could judge (see the top of the file).
    std::set<uint64_t> CodeChoices() const {
        std::set<uint64_t> offsets;
        const auto add = [&offsets](uint64_t from, uint64_t count) {
            for (uint64_t i = 0; i < count; ++i) offsets.insert(from + i);
        };
        for (const int64_t tag : {int64_t{DT_INIT}, int64_t{DT_FINI}}) {
            if (Has(tag)) add(ValueOffset(tag), 8);
        }
        std::vector<std::pair<uint64_t, uint64_t>> arrays;
        for (const auto& [array, size] : {std::pair{DT_INIT_ARRAY, DT_INIT_ARRAYSZ}, std::pair{DT_FINI_ARRAY, DT_FINI_ARRAYSZ}}) {
            if (Has(array)) arrays.emplace_back(Value(array), Value(array) + Value(size));
        }
        const uint64_t symtab = FileOffset(Value(DT_SYMTAB));
        for (uint64_t at = symtab; at < FileOffset(Value(DT_STRTAB)); at += sizeof(Elf64_Sym)) {
            const auto sym = At<Elf64_Sym>(module_, at);
            if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_shndx != SHN_UNDEF) add(at + offsetof(Elf64_Sym, st_value), 8);
        }
        for (const auto& [table, size] : {std::pair{DT_RELA, DT_RELASZ}, std::pair{DT_JMPREL, DT_PLTRELSZ}}) {
            if (!Has(table)) continue;
            for (uint64_t at = FileOffset(Value(table)); at < FileOffset(Value(table)) + Value(size); at += sizeof(Elf64_Rela)) {
                const auto rela = At<Elf64_Rela>(module_, at);
                const bool fillsArray = std::any_of(arrays.begin(), arrays.end(), [&rela](const auto& range) {
                    return rela.r_offset >= range.first && rela.r_offset < range.second;
                });
                if (fillsArray) add(at + offsetof(Elf64_Rela, r_addend), 8);
                // The symbol half of r_info.
                if (ELF64_R_SYM(rela.r_info) != 0) add(at + offsetof(Elf64_Rela, r_info) + 4, 4);
            }
        }
        return offsets;
    }

    // The ranges read as structures: the headers, the dynamic section and every data segment.
    bool Dense(uint64_t offset) const {
        if (offset < headerEnd_) return true;
        return std::any_of(phdrs_.begin(), phdrs_.end(), [offset](const Elf64_Phdr& p) {
            const bool data = p.p_type == PT_LOAD && (p.p_flags & PF_X) == 0 && p.p_offset == 0;
            const bool writable = p.p_type == PT_LOAD && (p.p_flags & PF_W) != 0;
            return (data || writable || p.p_type == PT_DYNAMIC) && offset >= p.p_offset &&
                   offset < p.p_offset + p.p_filesz;
        });
    }

private:
    const Bytes& module_;
    uint64_t headerEnd_ = 0;
    std::vector<Elf64_Phdr> phdrs_;
    std::map<int64_t, std::pair<uint64_t, uint64_t>> dynamic_;
};

TEST(ModuleSweepTest, EveryOneByteChangeEndsLoadedOrRefused) {
    const Bytes module = ReadAll(GAME_MODULE_FILE);
    ASSERT_GT(module.size(), sizeof(Elf64_Ehdr));
    const Layout layout(module);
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
