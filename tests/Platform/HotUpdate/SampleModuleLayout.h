#pragma once

// The sample module as its headers describe it (it is well formed: the loader loads it), for the
// tests and the fuzz target that change it a byte at a time: where its structures lie in the file,
// and which bytes only the module's code could judge. Those are the code itself (its initialisers
// run while it loads) and where in the file the code segment takes it from, the addresses of code
// the loader calls while loading (the initialiser and finaliser, the entries of their arrays, the
// module's function symbols) and which symbol fills each relocated slot: a changed one still
// points into the module's code or names another real symbol, and no check of the image can tell
// the right one from the wrong one.

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace HotUpdateTest {

using Bytes = std::vector<uint8_t>;

template <typename T>
inline T At(const Bytes& bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

class SampleModuleLayout {
public:
    explicit SampleModuleLayout(const Bytes& module) : module_(module) {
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
        const auto header = At<Elf64_Ehdr>(module_, 0);
        for (size_t i = 0; i < phdrs_.size(); ++i) {
            const Elf64_Phdr& p = phdrs_[i];
            if (p.p_type != PT_LOAD || (p.p_flags & PF_X) == 0) continue;
            add(p.p_offset, p.p_filesz);
            // Where the code segment's bytes are taken from in the file: another page of the file
            // is other code, as a change of the code itself would be.
            add(header.e_phoff + i * sizeof(Elf64_Phdr) + offsetof(Elf64_Phdr, p_offset), 8);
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

}  // namespace HotUpdateTest
