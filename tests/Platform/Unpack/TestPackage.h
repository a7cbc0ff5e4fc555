#pragma once

// Zip packages for the unpack tests, written at test time with libzip: plain files, folders,
// entries with any unix type in their attributes, and after-the-fact changes to the header
// fields a hostile package would lie in.
//
//   TestPackage().File("Update.ver", "1.0.0,1002").Folder("Data/").WriteTo(root / "pkg.zip");
//   TestPackage::SetDeclaredSize(root / "pkg.zip", "Update.ver", 3);

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class TestPackage {
public:
    static constexpr uint32_t kRegular = 0100644;
    static constexpr uint32_t kLink = 0120777;
    static constexpr uint32_t kCharDevice = 0020644;

    TestPackage& File(std::string name, std::string data, uint32_t unixMode = kRegular);
    // Compressed with deflate, for large data (bombs, size lies); File stores its data as it is.
    TestPackage& Deflated(std::string name, std::string data);
    TestPackage& Folder(std::string name);
    TestPackage& Link(std::string name, std::string target) {
        return File(std::move(name), std::move(target), kLink);
    }

    void WriteTo(const std::filesystem::path& file) const;

    // Rewrite a field of one entry in both its local header and its central directory record.
    static void SetDeclaredSize(const std::filesystem::path& file, const std::string& name, uint32_t size);
    static void SetMethod(const std::filesystem::path& file, const std::string& name, uint16_t method);
    // Gives the entry another name of the same length (two entries of one name, for example).
    static void Rename(const std::filesystem::path& file, const std::string& name,
                       const std::string& newName);
    // Flips one bit of the entry's stored data (the package is written without compression).
    static void FlipDataBit(const std::filesystem::path& file, const std::string& name);

private:
    struct Entry {
        std::string name;
        std::string data;
        uint32_t unixMode;
        bool deflate = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace TestSupport
