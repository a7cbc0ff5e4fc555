#pragma once

// The check a game module's bytes pass before the dynamic loader sees them: the bytes must be a
// well-formed shared object for this machine, as far as the dynamic loader reads it while it maps
// and relocates the module (the ELF header, the program headers, the dynamic section and the
// tables it names: strings, symbols, hash tables, versions, relocations, initialisers). The
// dynamic loader trusts all of these and faults or aborts the process on a damaged one; the check
// turns each into a refusal with a reason. Machine code is not checked: a module's initialisers
// run when it loads, and damaged code can still fault there.
//
//   const HotUpdate::ModuleImage image = HotUpdate::ModuleImage::Check(bytes);   // throws on a bad one
//   ... dlopen ... image.Contains(base, address, size, PF_R) ...
//
// The segments it keeps are the module's memory once mapped, for the reads of the module's table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace HotUpdate {

class ModuleImage {
public:
    // One PT_LOAD: [vaddr, vaddr + memsz) in memory, its first filesz bytes from the file at offset.
    struct Segment {
        uint64_t vaddr;
        uint64_t memsz;
        uint64_t offset;
        uint64_t filesz;
        uint32_t flags;  // PF_R, PF_W, PF_X
    };

    // The bytes as a module; throws HotUpdateException (BadImage) naming the first thing wrong.
    static ModuleImage Check(std::span<const uint8_t> bytes);
    // The reason the bytes are refused; empty when they pass.
    static std::string Refusal(std::span<const uint8_t> bytes);

    const std::vector<Segment>& Segments() const { return segments_; }

    // Whether [address, address + size) lies in one segment that has every flag of `flags`, with
    // the module mapped at `base` (the load bias the dynamic loader chose).
    bool Contains(uintptr_t base, uintptr_t address, size_t size, uint32_t flags) const;
    // The bytes from `address` to the end of the segment that holds it, if that segment has every
    // flag of `flags`; 0 when no such segment holds it.
    size_t BytesFrom(uintptr_t base, uintptr_t address, uint32_t flags) const;

private:
    std::vector<Segment> segments_;
};

}  // namespace HotUpdate
