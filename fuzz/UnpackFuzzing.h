#pragma once

// What the two unpack targets share: the folders they work in, snapshots of folder trees (to show
// that nothing outside the destination changed, and that a refused package left the destination
// byte for byte as it was), the result codes the library documents, and packages built from the
// fuzzed bytes.
//
// A built package is a zip written here, field by field, from a recipe the fuzzer controls: the
// entry count, names from a table (the library's own holding-folder and old temporary-name
// forms, "..", absolute names, backslashes, nested folders, the planted link's name, the
// manifest's names; or a short fuzzed text), a pattern repeated up to megabytes (so that the
// threaded path of packages of 4 MiB and more is reachable with short inputs), stored or deflated
// data, lies in the headers (the declared size, the CRC, the local header's size, a method no
// reader knows), data descriptors and the unix type in the attributes. The recipe's entries are what the package
// holds, so after a success the destination must hold exactly them.

#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/Unpack/TOOLUnCompress.h"

namespace Fuzz {

// The folders of one unpack target: a parent holding an "outside" folder with one file, the
// destination "Version" and the package file. Made once per process, fresh.
struct UnpackFolders {
    std::filesystem::path parent;
    std::filesystem::path destination;
    std::filesystem::path package;

    static UnpackFolders Make(const std::string& name) {
        namespace fs = std::filesystem;
        UnpackFolders made;
        made.parent = fs::temp_directory_path() / name;
        fs::remove_all(made.parent);
        fs::create_directories(made.parent / "outside");
        std::ofstream(made.parent / "outside" / "keep.txt") << "outside";
        made.destination = made.parent / "Version";
        made.package = made.parent / "package.zip";
        return made;
    }

    // A fresh destination as the launcher's staging copy looks: "Data" a link to the outside
    // folder, "keep.bin" a hard link shared with a file outside, a folder of the holding form
    // that is not the library's, and an existing folder with a file.
    void PlantDestination() const {
        namespace fs = std::filesystem;
        fs::remove_all(destination);
        fs::create_directories(destination / "sub");
        fs::create_directories(destination / ".fc-hold-0");
        std::ofstream(destination / "sub" / "old.txt") << "old";
        std::ofstream(destination / ".fc-hold-0" / "theirs") << "theirs";
        fs::create_directory_symlink(parent / "outside", destination / "Data");
        std::ofstream(parent / "outside" / "shared.bin", std::ios::trunc) << "shared";
        fs::create_hard_link(parent / "outside" / "shared.bin", destination / "keep.bin");
    }
};

// Every path below `root` with a file's bytes, a link's target ("<link T>") or "<folder>"; the
// folder `skip` is listed but not entered.
inline std::map<std::string, std::string> ContentTree(const std::filesystem::path& root,
                                                      const std::filesystem::path& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            tree[name] = "<skipped>";
        } else if (it->is_symlink()) {
            tree[name] = "<link " + fs::read_symlink(it->path()).string() + ">";
        } else if (it->is_directory()) {
            tree[name] = "<folder>";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            tree[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

// Where two trees differ first, for a finding's message: the path and both sides (a size for
// long files).
inline std::string FirstDifference(const std::map<std::string, std::string>& actual,
                                   const std::map<std::string, std::string>& expected) {
    const auto printable = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            if (c >= 0x20 && c < 0x7f) {
                out += c;
            } else {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += code;
            }
        }
        return out;
    };
    const auto show = [&](const std::map<std::string, std::string>& tree, const std::string& name) {
        const auto found = tree.find(name);
        if (found == tree.end()) return std::string("<absent>");
        if (found->second.size() > 40) return "<" + std::to_string(found->second.size()) + " bytes>";
        return "\"" + printable(found->second) + "\"";
    };
    std::set<std::string> names;
    for (const auto& item : actual) names.insert(item.first);
    for (const auto& item : expected) names.insert(item.first);
    for (const std::string& name : names) {
        if (show(actual, name) != show(expected, name) ||
            (actual.count(name) != 0 && expected.count(name) != 0 && actual.at(name) != expected.at(name))) {
            return " (\"" + printable(name) + "\" is " + show(actual, name) + ", expected " +
                   show(expected, name) + ")";
        }
    }
    return {};
}

// One entry as the package holds it: a folder (no data) or a file's real bytes.
struct HeldEntry {
    std::string name;
    std::optional<std::string> data;
};

// The tree a successful unpack of `entries` leaves over `before`: every entry's folders, each
// file's bytes (a later entry of a name wins), the rest as it was.
inline std::map<std::string, std::string> TreeAfter(std::map<std::string, std::string> before,
                                                    const std::vector<HeldEntry>& entries) {
    for (const HeldEntry& entry : entries) {
        std::string name = entry.name;
        if (!name.empty() && name.back() == '/') name.pop_back();
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            before[name.substr(0, slash)] = "<folder>";
        }
        before[name] = entry.data ? *entry.data : "<folder>";
    }
    return before;
}

// The plain entry's codes, and with `signedEntry` also the signed entry's own.
inline bool IsDocumentedUnpackCode(int code, bool signedEntry) {
    static const std::set<int> plain = {
        FC_OK,
        FC_ERR_ARGUMENT,
        FC_ERR_NO_PACKAGE,
        FC_ERR_NOT_A_PACKAGE,
        FC_ERR_DESTINATION,
        FC_ERR_ABSOLUTE_PATH,
        FC_ERR_PARENT_COMPONENT,
        FC_ERR_BACKSLASH,
        FC_ERR_DRIVE_LETTER,
        FC_ERR_LINK_ENTRY,
        FC_ERR_SPECIAL_ENTRY,
        FC_ERR_BAD_NAME,
        FC_ERR_TOO_MANY_ENTRIES,
        FC_ERR_TOO_LARGE,
        FC_ERR_SIZE_MISMATCH,
        FC_ERR_UNSUPPORTED,
        FC_ERR_READ,
        FC_ERR_WRITE,
        FC_ERR_LINK_IN_DESTINATION,
    };
    static const std::set<int> signedOnly = {
        FC_ERR_NO_KEY,       FC_ERR_NO_MANIFEST,       FC_ERR_BAD_SIGNATURE,
        FC_ERR_BAD_MANIFEST, FC_ERR_MANIFEST_MISMATCH, FC_ERR_HASH_MISMATCH,
    };
    return plain.count(code) == 1 || (signedEntry && signedOnly.count(code) == 1);
}

// A zip package built from a recipe in the fuzzed bytes (see the top of this file).
class BuiltPackage {
public:
    // The unix types an entry's attributes may carry.
    static constexpr uint32_t kTypes[] = {0100644, 0040755, 0120777, 0020644, 0};

    struct Entry {
        std::string name;
        std::string data;  // the real bytes; empty for a folder
        bool folder = false;
        bool deflate = false;
        bool descriptor = false;      // sizes and CRC after the data, zero in the local header
        uint32_t sizeLie = 0;         // added to the declared size in both headers
        uint32_t crcLie = 0;          // xored into the CRC in both headers
        uint32_t localSizeLie = 0;    // added to the local header's declared size only
        uint32_t unixType = 0100644;  // 0: no unix attributes (DOS)
        bool unknownMethod = false;
        bool Honest() const { return sizeLie == 0 && crcLie == 0 && localSizeLie == 0 && !unknownMethod; }
    };

    // The recipe: up to `maxEntries` entries, each entry's data at most `maxEntryBytes`.
    static BuiltPackage From(FuzzedDataProvider& in, size_t maxEntries, size_t maxEntryBytes) {
        static const char* const kNames[] = {
            "a",
            "b",
            "Data",
            "Data/x",
            "keep.bin",
            "sub/c",
            "sub/deep/d",
            "sub",
            ".fc-0-0.part",
            ".fc-1-0.part",
            ".fc-2-0.part",
            ".fc-hold-0",
            ".fc-hold-0/x",
            ".fc-hold-1",
            ".fc-hold-1/y",
            ".fc-hold-2/z",
            "..",
            "../x",
            "/abs",
            "a\\b",
            "C:x",
            "a//b",
            "./a",
            "a/",
            "sub/",
            "manifest.json",
            "manifest.sig",
            "0",
            "1",
            "sub/old.txt",
        };
        constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
        BuiltPackage package;
        const size_t count = in.ConsumeIntegralInRange<size_t>(0, maxEntries);
        for (size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
            Entry entry;
            const uint8_t pick = in.ConsumeIntegral<uint8_t>();
            entry.name = pick < kNameCount ? kNames[pick] : in.ConsumeRandomLengthString(12);
            const uint8_t shape = in.ConsumeIntegral<uint8_t>();
            entry.folder = (shape & 1) != 0 || (!entry.name.empty() && entry.name.back() == '/');
            if ((shape & 1) != 0 && (entry.name.empty() || entry.name.back() != '/')) entry.name += '/';
            entry.deflate = (shape & 2) != 0;
            entry.descriptor = (shape & 4) != 0;
            if ((shape & 8) != 0)
                entry.unixType = kTypes[in.ConsumeIntegralInRange<size_t>(0, 4)];
            else
                entry.unixType = entry.folder ? 0040755 : 0100644;
            if ((shape & 16) != 0)
                entry.sizeLie = in.ConsumeIntegralInRange<uint32_t>(1, 3) == 3 ? 0x10000 : 1;
            if ((shape & 32) != 0) entry.crcLie = 1u << in.ConsumeIntegralInRange<uint32_t>(0, 31);
            if ((shape & 64) != 0) entry.localSizeLie = 1;
            // A method no reader knows, over stored data.
            if ((shape & 128) != 0) entry.unknownMethod = true;
            if (!entry.folder) {
                const std::string pattern = in.ConsumeRandomLengthString(24);
                // Up to 199 repeats, or 32 Ki per step beyond that: a few bytes make megabytes.
                const uint8_t repeat = in.ConsumeIntegral<uint8_t>();
                const size_t times = repeat < 200 ? repeat : size_t{repeat - 199u} << 15;
                const size_t size = std::min(maxEntryBytes, pattern.size() * times);
                entry.data.reserve(size);
                while (entry.data.size() < size) entry.data += pattern;
                entry.data.resize(size);
            }
            package.entries_.push_back(std::move(entry));
        }
        return package;
    }

    // Puts an honest stored file at `position` (or last); for the manifest and its signature.
    void Insert(size_t position, std::string name, std::string data) {
        Entry entry;
        entry.name = std::move(name);
        entry.data = std::move(data);
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(std::min(position, entries_.size())),
                        std::move(entry));
    }
    std::vector<Entry>& Entries() { return entries_; }

    // The zip's bytes, written from the entries as they are now.
    std::string Finish() const {
        std::string bytes;
        Write(bytes);
        return bytes;
    }

    const std::vector<Entry>& Entries() const { return entries_; }
    bool Honest() const {
        for (const Entry& entry : entries_) {
            if (!entry.Honest()) return false;
        }
        return true;
    }
    // Whether the library takes its threaded path: 4 MiB of files in two or more.
    bool Large() const {
        size_t files = 0;
        uint64_t bytes = 0;
        for (const Entry& entry : entries_) {
            if (entry.folder) continue;
            ++files;
            bytes += entry.data.size();
        }
        return files >= 2 && bytes >= (uint64_t{4} << 20);
    }
    std::vector<HeldEntry> Held() const {
        std::vector<HeldEntry> held;
        for (const Entry& entry : entries_) {
            held.push_back(
                {entry.name, entry.folder ? std::nullopt : std::optional<std::string>(entry.data)});
        }
        return held;
    }

private:
    static void Put16(std::string& out, uint32_t value) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>((value >> 8) & 0xff);
    }
    static void Put32(std::string& out, uint32_t value) {
        Put16(out, value & 0xffff);
        Put16(out, value >> 16);
    }

    static std::string Deflate(const std::string& data) {
        z_stream stream{};
        if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
        std::string out(deflateBound(&stream, data.size()), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

    void Write(std::string& out) const {
        std::string central;
        for (const Entry& entry : entries_) {
            const uint32_t offset = static_cast<uint32_t>(out.size());
            const std::string stored =
                entry.deflate && !entry.unknownMethod ? Deflate(entry.data) : entry.data;
            const uint32_t crc =
                static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                            static_cast<uInt>(entry.data.size()))) ^
                entry.crcLie;
            const uint32_t size = static_cast<uint32_t>(entry.data.size()) + entry.sizeLie;
            const uint32_t compressed = static_cast<uint32_t>(stored.size());
            const uint32_t flags = entry.descriptor ? 8 : 0;
            const uint32_t method = entry.unknownMethod ? 77 : entry.deflate ? 8 : 0;
            // The local header.
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, flags);
            Put16(out, method);
            Put32(out, 0);  // time and date
            Put32(out, entry.descriptor ? 0 : crc);
            Put32(out, entry.descriptor ? 0 : compressed);
            Put32(out, entry.descriptor ? 0 : size + entry.localSizeLie);
            Put16(out, static_cast<uint32_t>(entry.name.size()));
            Put16(out, 0);
            out += entry.name;
            out += stored;
            if (entry.descriptor) {
                Put32(out, 0x08074b50);
                Put32(out, crc);
                Put32(out, compressed);
                Put32(out, size + entry.localSizeLie);
            }
            // The central directory record.
            Put32(central, 0x02014b50);
            Put16(central, entry.unixType != 0 ? (3u << 8) | 20 : 20);
            Put16(central, 20);
            Put16(central, flags);
            Put16(central, method);
            Put32(central, 0);
            Put32(central, crc);
            Put32(central, compressed);
            Put32(central, size);
            Put16(central, static_cast<uint32_t>(entry.name.size()));
            Put16(central, 0);  // extra
            Put16(central, 0);  // comment
            Put16(central, 0);  // disk
            Put16(central, 0);  // internal attributes
            Put32(central, entry.unixType != 0 ? entry.unixType << 16 : (entry.folder ? 0x10 : 0));
            Put32(central, offset);
            central += entry.name;
        }
        const uint32_t centralOffset = static_cast<uint32_t>(out.size());
        out += central;
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<uint32_t>(entries_.size()));
        Put16(out, static_cast<uint32_t>(entries_.size()));
        Put32(out, static_cast<uint32_t>(central.size()));
        Put32(out, centralOffset);
        Put16(out, 0);
    }

    std::vector<Entry> entries_;
};

// The package's entries as libzip reads them (the same checks of the directory as the library,
// names as it gives them: up to a NUL, CP437 turned into UTF-8 without the UTF-8 flag), or
// nothing when it cannot read them all. With `namesOnly` the data is not read.
inline std::optional<std::vector<HeldEntry>> ReadPackage(const std::filesystem::path& file,
                                                         bool namesOnly = false) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return std::nullopt;
    std::vector<HeldEntry> entries;
    bool complete = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count && complete; ++index) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
        if (name == nullptr) {
            complete = false;
            break;
        }
        HeldEntry entry{name, std::nullopt};
        if (!namesOnly && (entry.name.empty() || entry.name.back() != '/')) {
            zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
            if (in == nullptr) {
                complete = false;
                break;
            }
            std::string data;
            char buffer[65536];
            zip_int64_t got = 0;
            while ((got = zip_fread(in, buffer, sizeof buffer)) > 0)
                data.append(buffer, static_cast<size_t>(got));
            if (got < 0) complete = false;
            zip_fclose(in);
            entry.data = std::move(data);
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    if (!complete) return std::nullopt;
    return entries;
}

// A built package's entries with their names as libzip gives them (see ReadPackage): the data
// stays the recipe's own.
inline std::optional<std::vector<HeldEntry>> WithReadNames(const std::filesystem::path& file,
                                                           std::vector<HeldEntry> entries) {
    const auto names = ReadPackage(file, true);
    if (!names || names->size() != entries.size()) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i) entries[i].name = (*names)[i].name;
    return entries;
}

// The oracle both package targets share, after the library answered `code`: nothing outside the
// destination changed; a refusal left the destination as it was (`before`); a success left
// exactly what the package holds (`held`, as built, or read back when absent). True on success.
inline bool CheckUnpackOutcome(int code, const UnpackFolders& folders,
                               const std::map<std::string, std::string>& outside,
                               const std::map<std::string, std::string>& before,
                               std::optional<std::vector<HeldEntry>> held) {
    Check(ContentTree(folders.parent, folders.destination) == outside, "something outside the destination changed");
    if (code != FC_OK) {
        const auto after = ContentTree(folders.destination);
        Check(after == before, "a refused package (" + std::to_string(code) + ") changed the destination" +
                                   FirstDifference(after, before));
        return false;
    }
    held = held ? WithReadNames(folders.package, *held) : ReadPackage(folders.package);
    Check(held.has_value(), "a package libzip cannot read was unpacked");
    const auto after = ContentTree(folders.destination);
    const auto expected = TreeAfter(before, *held);
    Check(after == expected,
          "the destination does not hold exactly what the package holds" + FirstDifference(after, expected));
    return true;
}

// With FUZZ_UNPACK_CODES set, the result codes a process saw are printed as it ends (to count
// the codes a corpus reaches: run the target over it with -runs=0).
// Large packages (BuiltPackage::Large) are counted apart.
inline void NoteUnpackCode(int code, bool large) {
    using Seen = std::map<std::pair<bool, int>, unsigned>;
    static Seen* seen = [] {
        auto* made = new Seen;
        if (std::getenv("FUZZ_UNPACK_CODES") != nullptr) {
            std::atexit([] {
                for (const bool large : {false, true}) {
                    std::fprintf(stderr, "unpack result codes%s:", large ? " of large packages" : "");
                    for (const auto& [key, times] : *seen) {
                        if (key.first == large) std::fprintf(stderr, " %d(x%u)", key.second, times);
                    }
                    std::fprintf(stderr, "\n");
                }
            });
        }
        return made;
    }();
    ++(*seen)[{large, code}];
}

}  // namespace Fuzz
