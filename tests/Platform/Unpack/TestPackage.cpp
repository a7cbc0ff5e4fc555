/*
 * Builds zip archives with libzip from a list of entries held in memory and patches finished
 * archives to give them headers that contradict their data. The chained calls only add to the
 * list; WriteTo turns it into a file and can be called again for another. The static functions
 * work on an archive already on disk: they read it whole, find the entry's two headers, overwrite
 * bytes at fixed zip offsets and write it back. They keep the file's length, because the archive
 * refers to its parts by offset.
 */
#include "tests/Platform/Unpack/TestPackage.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Zip fields are little-endian. The casts to uint8_t matter where char is signed: a byte such as
// 0xff would otherwise become negative and fill the upper half with ones. The caller makes sure
// that at + 1 is inside the string.
uint16_t Read16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

void Write16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Lowest byte first: 100 is written as 64 00 00 00 in hex.
void Write32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Where each header of the named entry starts: local (signature PK\3\4) and central (PK\1\2).
struct Headers {
    size_t local;
    size_t central;
};

// Tries every offset instead of walking the archive's structure. If several headers carry the
// name, the last of each kind wins, so a name should be unique when it is looked up.
Headers Find(const std::string& bytes, const std::string& name) {
    Headers found{std::string::npos, std::string::npos};
    // 46 bytes is the fixed part of a central record, so the fixed fields read below stay inside
    // the string. A local header has only 30, but the central directory follows it, so the bound
    // does not hide one.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // The stored name length is compared as well, since otherwise a search for "a" would also
        // match "a.txt".
        if (bytes.compare(at, 4, "PK\3\4") == 0 && Read16(bytes, at + 26) == name.size() &&
            bytes.compare(at + 30, name.size(), name) == 0) {
            found.local = at;
        }
        if (bytes.compare(at, 4, "PK\1\2") == 0 && Read16(bytes, at + 28) == name.size() &&
            bytes.compare(at + 46, name.size(), name) == 0) {
            found.central = at;
        }
    }
    if (found.local == std::string::npos || found.central == std::string::npos) {
        throw std::runtime_error("no entry " + name);
    }
    return found;
}

}  // namespace

TestPackage& TestPackage::File(std::string name, std::string data, uint32_t unixMode) {
    entries_.push_back({std::move(name), std::move(data), unixMode});
    return *this;
}

TestPackage& TestPackage::Deflated(std::string name, std::string data) {
    entries_.push_back({std::move(name), std::move(data), kRegular, true});
    return *this;
}

TestPackage& TestPackage::Folder(std::string name) {
    // 0040755 is the Unix folder type with rwxr-xr-x. The name has to end in a slash, because
    // WriteTo tells folders from files by that alone.
    entries_.push_back({std::move(name), "", 0040755});
    return *this;
}

void TestPackage::WriteTo(const std::filesystem::path& file) const {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + file.string());
    for (const Entry& entry : entries_) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // The last argument 0 leaves the buffer with this object. libzip reads it only in
            // zip_close, so entries_ must stay unchanged until then.
            zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            // Stored unless asked otherwise, so that tests can find and change the data bytes.
            if (index >= 0) {
                zip_set_file_compression(archive, index, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                         entry.deflate ? 9 : 0);
            }
        }
        // The Unix mode belongs in the upper 16 bits of the external attributes: 0100644 is 0x81a4
        // and becomes 0x81a40000.
        if (index < 0 ||
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16) != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    // The entries are compressed and written only here. After a failed close the archive is still
    // open, so it has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + file.string());
    }
}

void TestPackage::SetDeclaredSize(const std::filesystem::path& file, const std::string& name, uint32_t size) {
    std::string bytes = ReadAll(file);
    const Headers headers = Find(bytes, name);
    // Only the uncompressed size changes; the compressed size and the checksum keep their true
    // values, so the entry's data can still be located.
    Write32(bytes, headers.local + 22, size);
    Write32(bytes, headers.central + 24, size);
    WriteAll(file, bytes);
}

void TestPackage::SetMethod(const std::filesystem::path& file, const std::string& name, uint16_t method) {
    std::string bytes = ReadAll(file);
    const Headers headers = Find(bytes, name);
    Write16(bytes, headers.local + 8, method);
    Write16(bytes, headers.central + 10, method);
    WriteAll(file, bytes);
}

void TestPackage::Rename(const std::filesystem::path& file, const std::string& name,
                         const std::string& newName) {
    // The name is overwritten in place, and another length would shift everything behind it.
    if (newName.size() != name.size()) throw std::invalid_argument("a new name must keep the length");
    std::string bytes = ReadAll(file);
    const Headers headers = Find(bytes, name);
    bytes.replace(headers.local + 30, name.size(), newName);
    bytes.replace(headers.central + 46, name.size(), newName);
    WriteAll(file, bytes);
}

void TestPackage::FlipDataBit(const std::filesystem::path& file, const std::string& name) {
    std::string bytes = ReadAll(file);
    const Headers headers = Find(bytes, name);
    // The data follows the 30 fixed bytes, the name and the local extra field. That field's length
    // is read from the local header, as the central record can have a different one.
    const size_t data = headers.local + 30 + name.size() + Read16(bytes, headers.local + 28);
    // The stored checksum is left as it was, so a reader that verifies it finds the damage. The
    // entry needs at least one byte of data, or the flipped bit would belong to whatever follows.
    bytes[data] = static_cast<char>(bytes[data] ^ 1);
    WriteAll(file, bytes);
}

}  // namespace TestSupport
