#include "Platform/HotUpdate/ModuleImage.h"

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "Platform/HotUpdate/HotUpdateException.h"

namespace HotUpdate {

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
constexpr uint32_t kRelNone = R_X86_64_NONE;
constexpr uint32_t kRelRelative = R_X86_64_RELATIVE;
constexpr uint32_t kRelIrelative = R_X86_64_IRELATIVE;
// Relocations that take a symbol's value (or none, for the module's own TLS module id).
constexpr uint32_t kRelSymbolic[] = {R_X86_64_64, R_X86_64_GLOB_DAT, R_X86_64_JUMP_SLOT};
constexpr uint32_t kRelTls[] = {R_X86_64_DTPMOD64, R_X86_64_DTPOFF64, R_X86_64_TPOFF64, R_X86_64_TLSDESC};
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
constexpr uint32_t kRelNone = R_AARCH64_NONE;
constexpr uint32_t kRelRelative = R_AARCH64_RELATIVE;
constexpr uint32_t kRelIrelative = R_AARCH64_IRELATIVE;
constexpr uint32_t kRelSymbolic[] = {R_AARCH64_ABS64, R_AARCH64_GLOB_DAT, R_AARCH64_JUMP_SLOT};
constexpr uint32_t kRelTls[] = {R_AARCH64_TLS_DTPMOD, R_AARCH64_TLS_DTPREL, R_AARCH64_TLS_TPREL,
                                R_AARCH64_TLSDESC};
#else
#error "The code loader knows the shared objects of x86-64 and AArch64 only."
#endif

// Bounds no module of ours comes near; beyond them the bytes are damaged, not large.
constexpr uint64_t kMaxSpan = uint64_t{1} << 30;
constexpr uint64_t kMaxAddress = uint64_t{1} << 47;
constexpr size_t kMaxSegments = 64;
constexpr size_t kMaxNeeded = 64;

bool Has(std::span<const uint32_t> list, uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool PowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The refusal, thrown inside the check and caught at its top.
struct Refused {
    std::string reason;
};

[[noreturn]] void Refuse(std::string reason) { throw Refused{std::move(reason)}; }

// An address range of the mapped module that the dynamic loader reads as a structure.
struct Extent {
    uint64_t begin;
    uint64_t end;
};

// The bytes, and the module's memory as the dynamic loader will map it: each segment's file bytes,
// then zeros up to its memory size.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const std::vector<ModuleImage::Segment>& segments)
        : bytes_(bytes), segments_(segments) {}

    template <typename T>
    T File(uint64_t offset) const {
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    // The segment that holds [vaddr, vaddr + size) whole, with every flag of `flags`.
    const ModuleImage::Segment* Holding(uint64_t vaddr, uint64_t size, uint32_t flags = 0) const {
        for (const ModuleImage::Segment& s : segments_) {
            if (vaddr >= s.vaddr && size <= s.memsz && vaddr - s.vaddr <= s.memsz - size &&
                (s.flags & flags) == flags) {
                return &s;
            }
        }
        return nullptr;
    }

    // [vaddr, vaddr + size) in a segment, or a refusal naming `what`.
    void Require(uint64_t vaddr, uint64_t size, const std::string& what, uint32_t flags = 0) const {
        if (Holding(vaddr, size, flags) == nullptr) {
            Refuse(what + " at " + Hex(vaddr) + " (" + std::to_string(size) + " bytes) lies outside the module's " +
                   (flags & PF_W   ? "writable segments"
                    : flags & PF_X ? "code"
                                   : "segments"));
        }
    }

    // Memory at vaddr, which Require has placed in one segment.
    template <typename T>
    T Memory(uint64_t vaddr) const {
        const ModuleImage::Segment* s = Holding(vaddr, sizeof(T));
        if (s == nullptr) Refuse("a read at " + Hex(vaddr) + " lies outside the module's segments");
        uint8_t raw[sizeof(T)] = {};
        const uint64_t inSegment = vaddr - s->vaddr;
        for (size_t i = 0; i < sizeof(T); ++i) {
            if (inSegment + i < s->filesz) raw[i] = bytes_[s->offset + inSegment + i];
        }
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

private:
    std::span<const uint8_t> bytes_;
    const std::vector<ModuleImage::Segment>& segments_;
};

struct Dynamic {
    std::map<int64_t, uint64_t> single;  // each tag but DT_NEEDED, once
    std::vector<uint64_t> needed;        // string offsets
    Extent extent{};

    bool Has(int64_t tag) const { return single.count(tag) != 0; }
    uint64_t Get(int64_t tag) const {
        const auto it = single.find(tag);
        return it == single.end() ? 0 : it->second;
    }
};

// The tags the dynamic loader acts on that a module of ours may carry. Any other tag is refused:
// the loader reads some of them in ways this check does not follow.
bool KnownTag(int64_t tag) {
    switch (tag) {
        case DT_NEEDED: case DT_PLTRELSZ: case DT_PLTGOT: case DT_HASH: case DT_STRTAB: case DT_SYMTAB:
        case DT_RELA: case DT_RELASZ: case DT_RELAENT: case DT_STRSZ: case DT_SYMENT: case DT_INIT:
        case DT_FINI: case DT_SONAME: case DT_RPATH: case DT_SYMBOLIC: case DT_PLTREL: case DT_DEBUG:
        case DT_JMPREL: case DT_BIND_NOW: case DT_INIT_ARRAY: case DT_FINI_ARRAY: case DT_INIT_ARRAYSZ:
        case DT_FINI_ARRAYSZ: case DT_RUNPATH: case DT_FLAGS: case DT_RELRSZ: case DT_RELR: case DT_RELRENT:
        case DT_GNU_HASH: case DT_VERSYM: case DT_RELACOUNT: case DT_FLAGS_1: case DT_VERDEF:
        case DT_VERDEFNUM: case DT_VERNEED: case DT_VERNEEDNUM:
#if defined(__aarch64__)
        case DT_AARCH64_BTI_PLT: case DT_AARCH64_PAC_PLT: case DT_AARCH64_VARIANT_PCS:
#endif
            return true;
        default:
            return false;
    }
}

class Checker {
public:
    Checker(std::span<const uint8_t> bytes, std::vector<ModuleImage::Segment>& segments)
        : bytes_(bytes), segments_(segments), read_(bytes, segments) {}

    void Run() {
        Header();
        ProgramHeaders();
        ReadDynamic();
        Strings();
        Symbols();
        Versions();
        Relocations();
        Initialisers();
    }

private:
    void Header() {
        if (bytes_.size() < sizeof(Elf64_Ehdr)) Refuse("the image is shorter than an ELF header");
        header_ = read_.File<Elf64_Ehdr>(0);
        const unsigned char* ident = header_.e_ident;
        if (ident[EI_CLASS] != ELFCLASS64) Refuse("the image is not 64-bit");
        if (ident[EI_DATA] != ELFDATA2LSB) Refuse("the image is not little-endian");
        if (ident[EI_VERSION] != EV_CURRENT || header_.e_version != EV_CURRENT)
            Refuse("the image has an unknown ELF version");
        if (ident[EI_OSABI] != ELFOSABI_SYSV && ident[EI_OSABI] != ELFOSABI_GNU)
            Refuse("the image is for another OS ABI (" + std::to_string(ident[EI_OSABI]) + ")");
        if (ident[EI_ABIVERSION] != 0) Refuse("the image has an unknown ABI version");
        for (size_t i = EI_PAD; i < EI_NIDENT; ++i) {
            if (ident[i] != 0) Refuse("the image's identification padding is not zero");
        }
        if (header_.e_type != ET_DYN) Refuse("the image is not a shared object (type " + std::to_string(header_.e_type) + ")");
        if (header_.e_machine != kMachine)
            Refuse("the image is for another machine (" + std::to_string(header_.e_machine) + ")");
        if (header_.e_ehsize != sizeof(Elf64_Ehdr)) Refuse("the ELF header has the wrong size");
        if (header_.e_phentsize != sizeof(Elf64_Phdr)) Refuse("a program header has the wrong size");
        if (header_.e_phnum == 0 || header_.e_phnum > kMaxSegments)
            Refuse("the image has " + std::to_string(header_.e_phnum) + " program headers");
        if (header_.e_phoff % alignof(Elf64_Phdr) != 0 || header_.e_phoff > bytes_.size() ||
            bytes_.size() - header_.e_phoff < size_t{header_.e_phnum} * sizeof(Elf64_Phdr))
            Refuse("the program headers lie outside the image");
        // The dynamic loader ignores the section headers; where there are any, they must at least
        // lie in the file.
        if (header_.e_shoff != 0 || header_.e_shnum != 0) {
            const uint64_t count = std::max<uint64_t>(header_.e_shnum, 1);
            if (header_.e_shentsize != sizeof(Elf64_Shdr)) Refuse("a section header has the wrong size");
            if (header_.e_shoff > bytes_.size() || (bytes_.size() - header_.e_shoff) / sizeof(Elf64_Shdr) < count)
                Refuse("the section headers lie outside the image");
        }
    }

    void ProgramHeaders() {
        const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        for (size_t i = 0; i < header_.e_phnum; ++i) {
            phdrs_.push_back(read_.File<Elf64_Phdr>(header_.e_phoff + i * sizeof(Elf64_Phdr)));
        }
        for (const Elf64_Phdr& p : phdrs_) {
            if (p.p_type != PT_LOAD) continue;
            const std::string which = "the loaded segment at " + Hex(p.p_vaddr);
            if (p.p_memsz == 0) Refuse(which + " is empty");
            if (p.p_filesz > p.p_memsz) Refuse(which + " has more file bytes than memory");
            if (p.p_offset > bytes_.size() || bytes_.size() - p.p_offset < p.p_filesz)
                Refuse(which + " reaches past the end of the image");
            if (!PowerOfTwo(p.p_align) || p.p_align % page != 0)
                Refuse(which + " has the alignment " + Hex(p.p_align));
            if ((p.p_vaddr - p.p_offset) % p.p_align != 0) Refuse(which + " is not aligned to its file offset");
            if (p.p_vaddr >= kMaxAddress || p.p_memsz >= kMaxAddress - p.p_vaddr) Refuse(which + " is out of range");
            if ((p.p_flags & ~uint32_t{PF_R | PF_W | PF_X}) != 0) Refuse(which + " has unknown flags");
            // The loader reads its structures (program headers, notes, tables) from the mapped
            // segments, so each must be readable.
            if ((p.p_flags & PF_R) == 0) Refuse(which + " cannot be read");
            // Code comes from the file whole: zero-filled pages in a code segment are no code of the
            // module's, and running them faults inside the loader's call of an initialiser.
            if ((p.p_flags & PF_X) != 0 && p.p_filesz != p.p_memsz) Refuse(which + " is code padded with zeros");
            if (!segments_.empty()) {
                const ModuleImage::Segment& last = segments_.back();
                // The loader maps whole pages, so two segments must not share one.
                const uint64_t lastEnd = (last.vaddr + last.memsz + page - 1) / page * page;
                if (p.p_vaddr / page * page < lastEnd) Refuse(which + " overlaps or precedes the one before");
                // The file keeps the segments in the same order, apart: a segment that took another
                // one's bytes would be mapped with them.
                if (p.p_offset < last.offset + last.filesz) Refuse(which + " takes the file bytes of the one before");
            }
            segments_.push_back({p.p_vaddr, p.p_memsz, p.p_offset, p.p_filesz, p.p_flags});
        }
        if (segments_.empty()) Refuse("the image has no loaded segment");
        if (segments_.back().vaddr + segments_.back().memsz - segments_.front().vaddr > kMaxSpan)
            Refuse("the image's segments span more than 1 GiB");

        size_t dynamics = 0;
        size_t stacks = 0;
        size_t relros = 0;
        size_t tls = 0;
        for (const Elf64_Phdr& p : phdrs_) {
            switch (p.p_type) {
                case PT_DYNAMIC:
                    ++dynamics;
                    dynamic_ = p;
                    break;
                case PT_GNU_STACK:
                    ++stacks;
                    // A module must not turn the process's stacks executable.
                    if (p.p_flags & PF_X) Refuse("the image asks for an executable stack");
                    break;
                case PT_GNU_RELRO: {
                    ++relros;
                    // Protected after relocation: it must lie in one writable segment, before its
                    // zero-filled end, or the loader would protect memory that is not the module's.
                    const ModuleImage::Segment* s = read_.Holding(p.p_vaddr, p.p_memsz, PF_W);
                    if (s == nullptr || p.p_vaddr + p.p_memsz > s->vaddr + s->filesz)
                        Refuse("the read-only-after-relocation range lies outside a writable segment");
                    break;
                }
                case PT_TLS:
                    ++tls;
                    tls_ = p;
                    if (p.p_filesz > p.p_memsz || (p.p_align > 1 && !PowerOfTwo(p.p_align)) || p.p_memsz > kMaxSpan)
                        Refuse("the thread-local segment is malformed");
                    read_.Require(p.p_vaddr, p.p_filesz, "the thread-local image");
                    break;
                case PT_NOTE:
                case PT_GNU_PROPERTY:
                    Notes(p);
                    break;
                case PT_GNU_EH_FRAME:
                case PT_INTERP:
                    read_.Require(p.p_vaddr, p.p_memsz, p.p_type == PT_INTERP ? "the interpreter name" : "the unwind table index");
                    break;
                case PT_PHDR:
                    if (p.p_offset != header_.e_phoff || p.p_filesz != header_.e_phnum * sizeof(Elf64_Phdr))
                        Refuse("the program header segment does not describe the program headers");
                    read_.Require(p.p_vaddr, p.p_memsz, "the program header segment");
                    break;
                default:
                    break;
            }
        }
        if (dynamics != 1) Refuse("the image has " + std::to_string(dynamics) + " dynamic segments, not one");
        if (stacks != 1) Refuse("the image does not say its stack is not executable");
        if (relros > 1 || tls > 1) Refuse("the image repeats a segment that may appear once");
        hasTls_ = tls == 1 && tls_.p_memsz > 0;
    }

    // The loader walks the notes of a note segment, trusting each note's sizes.
    void Notes(const Elf64_Phdr& p) {
        read_.Require(p.p_vaddr, p.p_memsz, "a note segment");
        const uint64_t align = p.p_align <= 4 ? 4 : 8;
        if (p.p_align > 8) Refuse("a note segment has the alignment " + Hex(p.p_align));
        const auto up = [align](uint64_t v) { return (v + align - 1) / align * align; };
        uint64_t at = 0;
        while (at + sizeof(Elf64_Nhdr) <= p.p_memsz) {
            const auto note = read_.Memory<Elf64_Nhdr>(p.p_vaddr + at);
            const uint64_t name = up(note.n_namesz);
            const uint64_t desc = up(note.n_descsz);
            const uint64_t left = p.p_memsz - at - sizeof(Elf64_Nhdr);
            if (name > left || desc > left - name) Refuse("a note reaches past its segment");
            if (note.n_type == NT_GNU_PROPERTY_TYPE_0 && note.n_namesz == 4) {
                // Each property's size must stay inside the note.
                uint64_t prop = 0;
                const uint64_t base = p.p_vaddr + at + sizeof(Elf64_Nhdr) + name;
                while (prop + 8 <= note.n_descsz) {
                    const uint32_t size = read_.Memory<uint32_t>(base + prop + 4);
                    if (size > note.n_descsz - prop - 8) Refuse("a property note reaches past its note");
                    prop = up(prop + 8 + size);
                }
            }
            at += sizeof(Elf64_Nhdr) + name + desc;
        }
    }

    void ReadDynamic() {
        const ModuleImage::Segment* s = read_.Holding(dynamic_.p_vaddr, dynamic_.p_memsz);
        if (s == nullptr || dynamic_.p_vaddr % 8 != 0) Refuse("the dynamic section lies outside the loaded segments");
        // The loader relocates a writable dynamic section in place.
        if ((dynamic_.p_flags & PF_W) && (s->flags & PF_W) == 0)
            Refuse("the dynamic section is marked writable in a read-only segment");
        bool ended = false;
        for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic_.p_memsz; at += sizeof(Elf64_Dyn)) {
            const auto entry = read_.Memory<Elf64_Dyn>(dynamic_.p_vaddr + at);
            if (entry.d_tag == DT_NULL) {
                dyn_.extent = {dynamic_.p_vaddr, dynamic_.p_vaddr + at + sizeof(Elf64_Dyn)};
                ended = true;
                break;
            }
            if (!KnownTag(entry.d_tag)) Refuse("the dynamic section has the unknown tag " + Hex(static_cast<uint64_t>(entry.d_tag)));
            if (entry.d_tag == DT_NEEDED) {
                if (dyn_.needed.size() == kMaxNeeded) Refuse("the image needs too many libraries");
                dyn_.needed.push_back(entry.d_un.d_val);
            } else if (!dyn_.single.emplace(entry.d_tag, entry.d_un.d_val).second) {
                Refuse("the dynamic section repeats the tag " + Hex(static_cast<uint64_t>(entry.d_tag)));
            }
        }
        if (!ended) Refuse("the dynamic section does not end within its segment");
        tables_.push_back(dyn_.extent);
        if (dyn_.Get(DT_FLAGS) & DF_TEXTREL) Refuse("the image relocates its code");
        if (dyn_.Has(DT_PLTGOT)) read_.Require(dyn_.Get(DT_PLTGOT), 8, "the procedure linkage table", PF_W);
    }

    // Every name is an offset into the string table; a table whose last byte is NUL ends every one.
    void Strings() {
        if (!dyn_.Has(DT_STRTAB) || !dyn_.Has(DT_STRSZ) || !dyn_.Has(DT_SYMTAB))
            Refuse("the image has no dynamic string or symbol table");
        strtab_ = dyn_.Get(DT_STRTAB);
        strsz_ = dyn_.Get(DT_STRSZ);
        if (strsz_ == 0) Refuse("the dynamic string table is empty");
        read_.Require(strtab_, strsz_, "the dynamic string table");
        tables_.push_back({strtab_, strtab_ + strsz_});
        if (read_.Memory<uint8_t>(strtab_ + strsz_ - 1) != 0) Refuse("the dynamic string table does not end in NUL");
        for (const uint64_t name : dyn_.needed) {
            if (name >= strsz_ || read_.Memory<uint8_t>(strtab_ + name) == 0)
                Refuse("a needed library's name lies outside the string table");
            neededNames_.push_back(String(name));
        }
        for (const int64_t tag : {int64_t{DT_SONAME}, int64_t{DT_RPATH}, int64_t{DT_RUNPATH}}) {
            if (dyn_.Has(tag) && dyn_.Get(tag) >= strsz_) Refuse("a name of the image lies outside the string table");
        }
    }

    std::string String(uint64_t offset) const {
        std::string text;
        for (uint64_t at = offset; at < strsz_; ++at) {
            const char c = static_cast<char>(read_.Memory<uint8_t>(strtab_ + at));
            if (c == '\0') break;
            text += c;
        }
        return text;
    }

    void Symbols() {
        if (dyn_.Has(DT_SYMENT) && dyn_.Get(DT_SYMENT) != sizeof(Elf64_Sym)) Refuse("a symbol has the wrong size");
        symtab_ = dyn_.Get(DT_SYMTAB);
        if (symtab_ % 8 != 0) Refuse("the symbol table is misaligned");
        std::optional<uint64_t> count;
        if (dyn_.Has(DT_GNU_HASH)) count = GnuHash(dyn_.Get(DT_GNU_HASH));
        if (dyn_.Has(DT_HASH)) {
            const uint64_t hashed = SysvHash(dyn_.Get(DT_HASH));
            if (count && *count != hashed) Refuse("the two hash tables count different symbols");
            count = hashed;
        }
        if (!count) Refuse("the image has no symbol hash table");
        symbols_ = *count;
        if (symbols_ == 0) Refuse("the symbol table is empty");
        read_.Require(symtab_, symbols_ * sizeof(Elf64_Sym), "the symbol table");
        tables_.push_back({symtab_, symtab_ + symbols_ * sizeof(Elf64_Sym)});
        for (uint64_t i = 0; i < symbols_; ++i) {
            const Elf64_Sym sym = Symbol(i);
            if (sym.st_name >= strsz_) Refuse("symbol " + std::to_string(i) + "'s name lies outside the string table");
            const unsigned type = ELF64_ST_TYPE(sym.st_info);
            const unsigned bind = ELF64_ST_BIND(sym.st_info);
            if (type > STT_TLS && type != STT_GNU_IFUNC) Refuse("symbol " + std::to_string(i) + " has an unknown type");
            if (bind > STB_WEAK && bind != STB_GNU_UNIQUE) Refuse("symbol " + std::to_string(i) + " has an unknown binding");
            // The loader resolves an undefined symbol that is not of default visibility to the module
            // itself, at its base: no linker leaves one.
            if (i != 0 && sym.st_shndx == SHN_UNDEF && ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT)
                Refuse("symbol " + std::to_string(i) + " is undefined but not of default visibility");
            if (sym.st_shndx == SHN_UNDEF || sym.st_shndx == SHN_ABS) continue;
            // The loader calls an indirect function's resolver while it relocates.
            if (type == STT_GNU_IFUNC) read_.Require(sym.st_value, 1, "symbol " + std::to_string(i) + "'s resolver", PF_X);
            if (type == STT_TLS && (!hasTls_ || sym.st_value >= tls_.p_memsz))
                Refuse("symbol " + std::to_string(i) + " is thread-local outside the thread-local segment");
        }
    }

    Elf64_Sym Symbol(uint64_t index) const { return read_.Memory<Elf64_Sym>(symtab_ + index * sizeof(Elf64_Sym)); }

    // The GNU hash table; returns the number of symbols it implies. Its chains are walked by every
    // lookup until an end bit, so each must end, inside the table.
    uint64_t GnuHash(uint64_t at) {
        if (at % 8 != 0) Refuse("the GNU hash table is misaligned");
        read_.Require(at, 16, "the GNU hash table");
        const uint32_t buckets = read_.Memory<uint32_t>(at);
        const uint32_t symoffset = read_.Memory<uint32_t>(at + 4);
        const uint32_t bloomWords = read_.Memory<uint32_t>(at + 8);
        const uint32_t shift = read_.Memory<uint32_t>(at + 12);
        if (buckets == 0 || !PowerOfTwo(bloomWords) || shift >= 64) Refuse("the GNU hash table's header is malformed");
        const uint64_t bucketsAt = at + 16 + uint64_t{bloomWords} * 8;
        const uint64_t chainsAt = bucketsAt + uint64_t{buckets} * 4;
        read_.Require(at, chainsAt - at, "the GNU hash table");
        uint64_t next = symoffset;  // the first symbol no chain has reached yet
        for (uint32_t b = 0; b < buckets; ++b) {
            const uint32_t start = read_.Memory<uint32_t>(bucketsAt + uint64_t{b} * 4);
            if (start == 0) continue;
            // Symbols are sorted by bucket: each chain starts where the one before ended.
            if (start != next) Refuse("the GNU hash table's chains are out of order");
            for (uint64_t index = start;; ++index) {
                const uint64_t word = chainsAt + (index - symoffset) * 4;
                read_.Require(word, 4, "a GNU hash chain");
                if (read_.Memory<uint32_t>(word) & 1u) {
                    next = index + 1;
                    break;
                }
            }
        }
        tables_.push_back({at, chainsAt + (next - symoffset) * 4});
        return next;
    }

    // The System V hash table; returns its symbol count. Every chain must end without a loop.
    uint64_t SysvHash(uint64_t at) {
        if (at % 4 != 0) Refuse("the hash table is misaligned");
        read_.Require(at, 8, "the hash table");
        const uint32_t buckets = read_.Memory<uint32_t>(at);
        const uint32_t chains = read_.Memory<uint32_t>(at + 4);
        if (buckets == 0) Refuse("the hash table has no buckets");
        read_.Require(at, 8 + (uint64_t{buckets} + chains) * 4, "the hash table");
        tables_.push_back({at, at + 8 + (uint64_t{buckets} + chains) * 4});
        std::vector<bool> seen(chains, false);
        for (uint32_t b = 0; b < buckets; ++b) {
            for (uint32_t index = read_.Memory<uint32_t>(at + 8 + uint64_t{b} * 4); index != STN_UNDEF;
                 index = read_.Memory<uint32_t>(at + 8 + (uint64_t{buckets} + index) * 4)) {
                if (index >= chains || seen[index]) Refuse("a hash chain leaves the table or loops");
                seen[index] = true;
            }
        }
        return chains;
    }

    void Versions() {
        uint32_t highest = 0;
        if (dyn_.Has(DT_VERNEED)) {
            // The loader looks each entry's library up among the ones loaded for the module and
            // asserts that it finds it.
            uint64_t at = dyn_.Get(DT_VERNEED);
            const uint64_t count = dyn_.Get(DT_VERNEEDNUM);
            for (uint64_t n = 0;; ++n) {
                if (n >= count) Refuse("the version needs outnumber their count");
                read_.Require(at, sizeof(Elf64_Verneed), "a version need");
                tables_.push_back({at, at + sizeof(Elf64_Verneed)});
                const auto need = read_.Memory<Elf64_Verneed>(at);
                if (need.vn_version != 1) Refuse("a version need has an unknown version");
                if (need.vn_file >= strsz_ ||
                    std::find(neededNames_.begin(), neededNames_.end(), String(need.vn_file)) == neededNames_.end())
                    Refuse("a version need names a library the image does not need");
                uint64_t aux = at + need.vn_aux;
                for (uint32_t a = 0;; ++a) {
                    if (a >= need.vn_cnt) Refuse("a version need's entries outnumber their count");
                    read_.Require(aux, sizeof(Elf64_Vernaux), "a version need's entry");
                    tables_.push_back({aux, aux + sizeof(Elf64_Vernaux)});
                    const auto entry = read_.Memory<Elf64_Vernaux>(aux);
                    if (entry.vna_name >= strsz_) Refuse("a needed version's name lies outside the string table");
                    highest = std::max<uint32_t>(highest, entry.vna_other & 0x7fff);
                    if (entry.vna_next == 0) break;
                    aux += entry.vna_next;
                }
                if (need.vn_next == 0) break;
                at += need.vn_next;
            }
        }
        if (dyn_.Has(DT_VERDEF)) {
            uint64_t at = dyn_.Get(DT_VERDEF);
            const uint64_t count = dyn_.Get(DT_VERDEFNUM);
            for (uint64_t n = 0;; ++n) {
                if (n >= count) Refuse("the version definitions outnumber their count");
                read_.Require(at, sizeof(Elf64_Verdef), "a version definition");
                tables_.push_back({at, at + sizeof(Elf64_Verdef)});
                const auto def = read_.Memory<Elf64_Verdef>(at);
                if (def.vd_version != 1) Refuse("a version definition has an unknown version");
                if (def.vd_cnt == 0) Refuse("a version definition has no name");
                read_.Require(at + def.vd_aux, sizeof(Elf64_Verdaux), "a version definition's name");
                if (read_.Memory<Elf64_Verdaux>(at + def.vd_aux).vda_name >= strsz_)
                    Refuse("a defined version's name lies outside the string table");
                highest = std::max<uint32_t>(highest, def.vd_ndx & 0x7fff);
                if (def.vd_next == 0) break;
                at += def.vd_next;
            }
        }
        if (dyn_.Has(DT_VERSYM)) {
            // Each symbol's version indexes the loader's table of versions without a bound.
            const uint64_t at = dyn_.Get(DT_VERSYM);
            if (at % 2 != 0) Refuse("the symbol versions are misaligned");
            read_.Require(at, symbols_ * 2, "the symbol versions");
            tables_.push_back({at, at + symbols_ * 2});
            if (highest == 0) Refuse("the symbols have versions but the image names none");
            for (uint64_t i = 0; i < symbols_; ++i) {
                if ((read_.Memory<uint16_t>(at + i * 2) & 0x7fff) > highest)
                    Refuse("symbol " + std::to_string(i) + " has a version the image does not name");
            }
        }
    }

    // One relocation range [at, at + size) of Elf64_Rela entries.
    void RelaRange(uint64_t at, uint64_t size, uint64_t relative, const char* what) {
        if (size % sizeof(Elf64_Rela) != 0 || at % 8 != 0) Refuse(std::string(what) + " are malformed");
        read_.Require(at, size, what);
        tables_.push_back({at, at + size});
        const uint64_t count = size / sizeof(Elf64_Rela);
        if (relative > count) Refuse(std::string(what) + " count more relative entries than they hold");
        for (uint64_t i = 0; i < count; ++i) {
            const auto rela = read_.Memory<Elf64_Rela>(at + i * sizeof(Elf64_Rela));
            const uint32_t type = ELF64_R_TYPE(rela.r_info);
            const uint64_t sym = ELF64_R_SYM(rela.r_info);
            const std::string which = std::string(what) + " entry " + std::to_string(i);
            // The loader takes the counted leading entries as relative, asserting their type.
            if (i < relative && type != kRelRelative) Refuse(which + " is counted relative but is not");
            if (type == kRelNone) continue;
            if (sym >= symbols_) Refuse(which + " names a symbol past the symbol table");
            Target(rela.r_offset, which);
            if (type == kRelRelative || type == kRelIrelative) {
                if (sym != 0) Refuse(which + " is relative but names a symbol");
                if (type == kRelIrelative) read_.Require(rela.r_addend, 1, which + "'s resolver", PF_X);
                values_[rela.r_offset] = {true, static_cast<uint64_t>(rela.r_addend)};
            } else if (Has(kRelSymbolic, type)) {
                const Elf64_Sym s = Symbol(sym);
                // Symbol 0 stands for the module itself: its value is the module's own address.
                const bool local = sym == 0 || (s.st_shndx != SHN_UNDEF && s.st_shndx != SHN_ABS);
                values_[rela.r_offset] = {local, s.st_value + static_cast<uint64_t>(rela.r_addend)};
                if (sym != 0 && ELF64_ST_TYPE(s.st_info) == STT_TLS) Refuse(which + " takes a thread-local symbol's address");
            } else if (Has(kRelTls, type)) {
                const Elf64_Sym s = Symbol(sym);
                if ((sym == 0 || s.st_shndx != SHN_UNDEF) && !hasTls_)
                    Refuse(which + " refers to thread-local storage the image does not have");
                values_[rela.r_offset] = {false, 0};
            } else {
                Refuse(which + " has the unknown type " + std::to_string(type));
            }
        }
    }

    // A relocated place: an aligned word in a writable segment, written once, clear of the tables
    // the loader reads after it relocates.
    void Target(uint64_t vaddr, const std::string& which) {
        if (vaddr % 8 != 0) Refuse(which + " writes a misaligned place");
        read_.Require(vaddr, 8, which + "'s place", PF_W);
        if (!targets_.insert(vaddr).second) Refuse(which + " writes a place another relocation writes");
    }

    void Relocations() {
        if (dyn_.Has(DT_RELA) != dyn_.Has(DT_RELASZ) || (dyn_.Has(DT_RELA) && dyn_.Get(DT_RELAENT) != sizeof(Elf64_Rela)))
            Refuse("the relocations are described incompletely");
        if (dyn_.Has(DT_JMPREL) && (!dyn_.Has(DT_PLTRELSZ) || dyn_.Get(DT_PLTREL) != DT_RELA))
            Refuse("the procedure linkage relocations are described incompletely");
        if (dyn_.Has(DT_PLTREL) && dyn_.Get(DT_PLTREL) != DT_RELA) Refuse("the image uses relocations without addends");
        uint64_t relaAt = dyn_.Get(DT_RELA);
        uint64_t relaSize = dyn_.Get(DT_RELASZ);
        const uint64_t jmpAt = dyn_.Get(DT_JMPREL);
        const uint64_t jmpSize = dyn_.Has(DT_JMPREL) ? dyn_.Get(DT_PLTRELSZ) : 0;
        // As the loader does: ranges that end together are the linkage relocations counted twice.
        if (jmpSize != 0 && relaSize >= jmpSize && relaAt <= jmpAt && relaAt + relaSize == jmpAt + jmpSize) {
            relaSize -= jmpSize;
        }
        if (relaSize != 0 && jmpSize != 0 && relaAt < jmpAt + jmpSize && jmpAt < relaAt + relaSize)
            Refuse("the two relocation ranges overlap");
        if (relaSize != 0 || dyn_.Has(DT_RELACOUNT)) RelaRange(relaAt, relaSize, dyn_.Get(DT_RELACOUNT), "the relocations");
        if (jmpSize != 0) RelaRange(jmpAt, jmpSize, 0, "the linkage relocations");
        if (dyn_.Has(DT_RELR) || dyn_.Has(DT_RELRSZ)) Relr();
        // No relocation may change what the loader reads after relocating (the dynamic section
        // above all, whose initialiser addresses it reads last).
        for (const uint64_t target : targets_) {
            for (const Extent& table : tables_) {
                if (target + 8 > table.begin && target < table.end)
                    Refuse("a relocation writes into the image's own tables at " + Hex(target));
            }
        }
    }

    void Relr() {
        if (dyn_.Get(DT_RELRENT) != 8 || dyn_.Get(DT_RELRSZ) % 8 != 0) Refuse("the relative relocations are malformed");
        const uint64_t at = dyn_.Get(DT_RELR);
        const uint64_t size = dyn_.Get(DT_RELRSZ);
        read_.Require(at, size, "the relative relocations");
        tables_.push_back({at, at + size});
        uint64_t base = 0;
        bool haveBase = false;
        for (uint64_t i = 0; i < size / 8; ++i) {
            const uint64_t word = read_.Memory<uint64_t>(at + i * 8);
            if ((word & 1) == 0) {
                Target(word, "a relative relocation");
                values_[word] = {true, read_.Memory<uint64_t>(word)};
                base = word + 8;
                haveBase = true;
                continue;
            }
            if (!haveBase) Refuse("the relative relocations begin with a bitmap");
            for (unsigned bit = 1; bit < 64; ++bit) {
                if ((word >> bit) & 1) {
                    const uint64_t place = base + (bit - 1) * 8;
                    Target(place, "a relative relocation");
                    values_[place] = {true, read_.Memory<uint64_t>(place)};
                }
            }
            base += 63 * 8;
        }
    }

    // Initialisers run as the module loads and finalisers when it is closed: each must be code of
    // the module or a symbol the loader resolves elsewhere.
    void Initialisers() {
        for (const int64_t tag : {int64_t{DT_INIT}, int64_t{DT_FINI}}) {
            if (dyn_.Has(tag)) read_.Require(dyn_.Get(tag), 1, tag == DT_INIT ? "the initialiser" : "the finaliser", PF_X);
        }
        const struct {
            int64_t array;
            int64_t size;
            const char* what;
        } arrays[] = {{DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "an initialiser"}, {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "a finaliser"}};
        for (const auto& a : arrays) {
            if (dyn_.Has(a.array) != dyn_.Has(a.size)) Refuse(std::string(a.what) + " array is described incompletely");
            const uint64_t at = dyn_.Get(a.array);
            const uint64_t size = dyn_.Get(a.size);
            if (size == 0) continue;
            if (at % 8 != 0 || size % 8 != 0) Refuse(std::string(a.what) + " array is misaligned");
            read_.Require(at, size, std::string(a.what) + " array");
            for (uint64_t slot = at; slot < at + size; slot += 8) {
                const auto value = values_.find(slot);
                if (value == values_.end()) Refuse(std::string(a.what) + " at " + Hex(slot) + " is not relocated");
                if (value->second.local) read_.Require(value->second.value, 1, a.what, PF_X);
            }
        }
    }

    struct Value {
        bool local;      // the value is an address in this module (before the load bias)
        uint64_t value;
    };

    std::span<const uint8_t> bytes_;
    std::vector<ModuleImage::Segment>& segments_;
    Reader read_;
    Elf64_Ehdr header_{};
    std::vector<Elf64_Phdr> phdrs_;
    Elf64_Phdr dynamic_{};
    Elf64_Phdr tls_{};
    bool hasTls_ = false;
    Dynamic dyn_;
    uint64_t strtab_ = 0;
    uint64_t strsz_ = 0;
    uint64_t symtab_ = 0;
    uint64_t symbols_ = 0;
    std::vector<std::string> neededNames_;
    std::vector<Extent> tables_;
    std::set<uint64_t> targets_;
    std::map<uint64_t, Value> values_;
};

}  // namespace

std::string ModuleImage::Refusal(std::span<const uint8_t> bytes) {
    std::vector<Segment> segments;
    try {
        Checker(bytes, segments).Run();
    } catch (const Refused& refused) {
        return refused.reason;
    }
    return {};
}

ModuleImage ModuleImage::Check(std::span<const uint8_t> bytes) {
    ModuleImage image;
    try {
        Checker(bytes, image.segments_).Run();
    } catch (const Refused& refused) {
        throw HotUpdateException(HotUpdateError::BadImage,
                                 "BadImageFormatException: the module is not a well-formed shared object: " +
                                     refused.reason);
    }
    return image;
}

bool ModuleImage::Contains(uintptr_t base, uintptr_t address, size_t size, uint32_t flags) const {
    return BytesFrom(base, address, flags) >= size && (size > 0 || BytesFrom(base, address, flags) > 0);
}

size_t ModuleImage::BytesFrom(uintptr_t base, uintptr_t address, uint32_t flags) const {
    for (const Segment& s : segments_) {
        const uintptr_t begin = base + s.vaddr;
        if (address >= begin && address - begin < s.memsz && (s.flags & flags) == flags) {
            return static_cast<size_t>(s.memsz - (address - begin));
        }
    }
    return 0;
}

}  // namespace HotUpdate
