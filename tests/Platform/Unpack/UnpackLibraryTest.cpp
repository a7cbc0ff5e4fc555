#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "Platform/Unpack/TOOLUnCompress.h"
#include "tests/Platform/Unpack/TestPackage.h"
#include "tests/support/FolderTree.h"

namespace fs = std::filesystem;
using TestSupport::TestPackage;

namespace {

using UnCompress = int (*)(const char*, const char*);
using UnCompressWithLimits = int (*)(const char*, const char*, uint64_t, uint64_t);

std::string ReadFile(const fs::path& file) { return TestSupport::ReadWholeFile(file); }

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

using TestSupport::FolderTree;

// A tree with every large file shown by its size and a hash, so that a failed comparison prints
// something readable.
std::map<std::string, std::string> Summary(std::map<std::string, std::string> tree) {
    for (auto& [name, data] : tree) {
        if (data.size() > 64) {
            data = "<" + std::to_string(data.size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>()(data)) + ">";
        }
    }
    return tree;
}

// The library is loaded by path, the way the launcher loads it by name.
class UnpackLibraryTest : public ::testing::Test {
protected:
    // A failed load ends this function at the assertion and leaves both pointers null, so SetUp
    // reports it for each test instead of letting a null pointer be called.
    static void SetUpTestSuite() {
        library_ = ::dlopen(LAUNCHER_TEST_UNPACK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        unCompress_ = reinterpret_cast<UnCompress>(::dlsym(library_, "TOOLUnCompress"));
        withLimits_ = reinterpret_cast<UnCompressWithLimits>(::dlsym(library_, "TOOLUnCompressWithLimits"));
    }
    static void TearDownTestSuite() {
        if (library_ != nullptr) ::dlclose(library_);
        library_ = nullptr;
    }

    // The root is cleared first because a run that was cut short may have left one of the same
    // name. The destination must be an existing folder, and keep.txt is there so that a change
    // outside it can be seen.
    void SetUp() override {
        ASSERT_NE(unCompress_, nullptr);
        ASSERT_NE(withLimits_, nullptr);
        root = fs::temp_directory_path() / ("unpack-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "Version");
        fs::create_directories(root / "outside");
        WriteFile(root / "outside" / "keep.txt", "outside");
        destination = root / "Version";
        package = root / "pkg.zip";
    }
    void TearDown() override { fs::remove_all(root); }

    int Unpack() { return unCompress_(package.c_str(), destination.c_str()); }
    // Goes through the entry point that takes explicit limits, so that tests can use small ones;
    // the overload without arguments relies on the library's defaults.
    int Unpack(uint64_t maxEntries, uint64_t maxTotalBytes) {
        return withLimits_(package.c_str(), destination.c_str(), maxEntries, maxTotalBytes);
    }
    // The package file lies in root as well, so the first snapshot belongs after the package is
    // written and patched.
    std::map<std::string, std::string> Outside() { return FolderTree(root, destination); }

    static inline void* library_ = nullptr;
    static inline UnCompress unCompress_ = nullptr;
    static inline UnCompressWithLimits withLimits_ = nullptr;

    fs::path root;
    fs::path destination;
    fs::path package;
};

// Covers stored and deflated data, zero bytes, an empty file, an empty folder and a name with a
// three-byte UTF-8 character. Data and Data/Scripts have no entries of their own and must be
// created from the file paths.
TEST_F(UnpackLibraryTest, APackageIsWrittenBelowTheDestinationWithItsFolders) {
    TestPackage()
        .File("Update.ver", "1.0.0,1002")
        .Folder("Empty/")
        .File("Data/Scripts/eg1.bin", std::string("\0\1\2game", 7))
        .Deflated("Data/big.bin", std::string(100000, 'z'))
        .File("Data/\xe6\x9b\xb4.txt", "")
        .WriteTo(package);
    const auto outside = Outside();

    EXPECT_EQ(Unpack(), FC_OK);

    const std::map<std::string, std::string> expected = {
        {"Update.ver", "1.0.0,1002"},
        {"Empty", "<folder>"},
        {"Data", "<folder>"},
        {"Data/Scripts", "<folder>"},
        {"Data/Scripts/eg1.bin", std::string("\0\1\2game", 7)},
        {"Data/big.bin", std::string(100000, 'z')},
        {"Data/\xe6\x9b\xb4.txt", ""},
    };
    EXPECT_EQ(FolderTree(destination), expected);
    EXPECT_EQ(Outside(), outside);
}

TEST_F(UnpackLibraryTest, EachRefusedEntryHasItsOwnCodeAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int code;
    };
    // The inner function copies the name, data and mode because it runs long after this call has
    // returned.
    const auto one = [](std::string name, std::string data = "x", uint32_t mode = TestPackage::kRegular) {
        // A good entry first: the refusal of a later one must keep it unwritten too.
        return [=](const fs::path& file) {
            TestPackage().File("ok.txt", "ok").File(name, data, mode).WriteTo(file);
        };
    };
    // "a/../../x" shows that a parent component is refused in the middle of a path too. "C:x" and
    // "c:/x" cover both letter cases, with and without a slash. The row for the missing package
    // writes nothing and relies on the loop having removed the file of the row before.
    const Case cases[] = {
        {"parent component", one("../x"), FC_ERR_PARENT_COMPONENT},
        {"parent component inside", one("a/../../x"), FC_ERR_PARENT_COMPONENT},
        {"absolute path", one("/abs"), FC_ERR_ABSOLUTE_PATH},
        {"backslash", one("a\\b"), FC_ERR_BACKSLASH},
        {"backslash parent", one("..\\x"), FC_ERR_BACKSLASH},
        {"drive letter", one("C:x"), FC_ERR_DRIVE_LETTER},
        {"drive letter with slash", one("c:/x"), FC_ERR_DRIVE_LETTER},
        {"symlink entry", one("link", "../../outside", TestPackage::kLink), FC_ERR_LINK_ENTRY},
        {"device entry", one("dev", "", TestPackage::kCharDevice), FC_ERR_SPECIAL_ENTRY},
        {"folder type on a file name", one("dir", "", 0040755), FC_ERR_SPECIAL_ENTRY},
        {"dot component", one("a/./b"), FC_ERR_BAD_NAME},
        {"empty component", one("a//b"), FC_ERR_BAD_NAME},
        {"lone dot", one("."), FC_ERR_BAD_NAME},
        {"unknown compression method",
         [](const fs::path& file) {
             // The data stays as it was; only the method number in the headers is one the library
             // does not support. The good first entry must remain unwritten here too.
             TestPackage().File("ok.txt", "ok").File("odd.bin", "data").WriteTo(file);
             TestPackage::SetMethod(file, "odd.bin", 77);
         },
         FC_ERR_UNSUPPORTED},
        {"corrupt archive", [](const fs::path& file) { WriteFile(file, std::string(300, 'P')); },
         FC_ERR_NOT_A_PACKAGE},
        {"truncated archive",
         [](const fs::path& file) {
             // The entry is stored, so the archive is longer than 2000 bytes. Cutting it at 1500
             // removes the central directory, which is at the end of a zip file.
             TestPackage().File("ok.txt", std::string(2000, 'k')).WriteTo(file);
             fs::resize_file(file, 1500);
         },
         FC_ERR_NOT_A_PACKAGE},
        {"missing package", [](const fs::path&) {}, FC_ERR_NO_PACKAGE},
    };
    for (const Case& c : cases) {
        fs::remove(package);
        c.make(package);
        const auto outside = Outside();
        EXPECT_EQ(Unpack(), c.code) << c.what;
        EXPECT_TRUE(fs::is_empty(destination)) << c.what;
        EXPECT_EQ(Outside(), outside) << c.what;
    }
}

TEST_F(UnpackLibraryTest, TheLimitsStopTooManyEntriesAndBombsBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        TestPackage package;
        uint64_t maxEntries;
        uint64_t maxTotalBytes;
        int code;
    };
    // Both limits are inclusive: three entries pass a limit of 3 and ten bytes pass a limit of 10.
    // In the last row each file has 6 bytes and fits alone, but the sum of 12 is over the cap, so
    // sizes must be added up across entries.
    const Case cases[] = {
        {"entries at the limit", TestPackage().File("a", "1").File("b", "2").File("c", "3"), 3, 100, FC_OK},
        {"one entry too many", TestPackage().File("a", "1").File("b", "2").File("c", "3"), 2, 100,
         FC_ERR_TOO_MANY_ENTRIES},
        {"a folder counts as an entry", TestPackage().File("a", "1").Folder("d/"), 1, 100,
         FC_ERR_TOO_MANY_ENTRIES},
        {"size at the limit", TestPackage().File("a", "12345").File("b", "12345"), 10, 10, FC_OK},
        {"8 MiB bomb over a 1 MiB cap", TestPackage().Deflated("bomb", std::string(8 << 20, '\0')), 10,
         1 << 20, FC_ERR_TOO_LARGE},
        {"the sum over the cap", TestPackage().File("a", "123456").File("b", "123456"), 10, 10,
         FC_ERR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        // Accepted rows leave files behind, so each row gets a new, empty destination.
        fs::remove_all(destination);
        fs::create_directory(destination);
        c.package.WriteTo(package);
        const auto outside = Outside();
        EXPECT_EQ(Unpack(c.maxEntries, c.maxTotalBytes), c.code) << c.what;
        if (c.code != FC_OK) {
            EXPECT_TRUE(fs::is_empty(destination)) << c.what;
        }
        EXPECT_EQ(Outside(), outside) << c.what;
    }
}

TEST_F(UnpackLibraryTest, TheDefaultEntryLimitIsAHundredThousand) {
    static_assert(FC_DEFAULT_MAX_ENTRIES == 100000);
    // 4 << 30 is 4294967296, which does not fit in 32 bits, so the 4 has to be a 64-bit value
    // before it is shifted.
    static_assert(FC_DEFAULT_MAX_TOTAL_BYTES == uint64_t{4} << 30);
    TestPackage many;
    // The loop includes 100000 itself and so makes 100001 entries, one over the limit. The names
    // are numbers because libzip wants them distinct, and the empty data leaves the entry count as
    // the only possible reason for the refusal.
    for (int i = 0; i <= 100000; ++i) many.File(std::to_string(i), "");
    many.WriteTo(package);
    EXPECT_EQ(Unpack(), FC_ERR_TOO_MANY_ENTRIES);
    EXPECT_TRUE(fs::is_empty(destination));
}

TEST_F(UnpackLibraryTest, AnEntryThatInflatesToAnotherSizeThanItDeclaresIsRefused) {
    struct Case {
        const char* what;
        uint32_t declared;
        int code;
    };
    // The entry really holds 64 KiB.
    const Case cases[] = {
        {"declares less", 100, FC_ERR_SIZE_MISMATCH},
        {"declares more", 1 << 20, FC_ERR_SIZE_MISMATCH},
    };
    for (const Case& c : cases) {
        // The package is written anew for each row, so the patch starts from true headers.
        TestPackage().Deflated("lie.bin", std::string(64 << 10, 'L')).WriteTo(package);
        TestPackage::SetDeclaredSize(package, "lie.bin", c.declared);
        const auto outside = Outside();
        EXPECT_EQ(Unpack(), c.code) << c.what;
        EXPECT_TRUE(fs::is_empty(destination)) << c.what << ": no file, and no temporary file left";
        EXPECT_EQ(Outside(), outside) << c.what;
    }
}

// A failure met while writing undoes the call: the files it linked in are gone, the folders it
// made are gone, and a file it would have replaced (here a hard link shared with a file outside,
// as in a staging copy of the installed version) is untouched. Large packages are inflated on
// several threads; the code is the first failing entry's, as on one thread.
TEST_F(UnpackLibraryTest, ARefusalWhileWritingLeavesTheDestinationAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const std::string&)> breakEntry;
        int code;
    };
    const Case cases[] = {
        {"a size lie",
         [](const fs::path& file, const std::string& name) { TestPackage::SetDeclaredSize(file, name, 100); },
         FC_ERR_SIZE_MISMATCH},
        {"damaged data",
         [](const fs::path& file, const std::string& name) { TestPackage::FlipDataBit(file, name); },
         FC_ERR_READ},
        {"a folder on the file's name",
         [this](const fs::path&, const std::string& name) { fs::create_directories(destination / name); },
         FC_ERR_WRITE},
    };
    struct Shape {
        const char* what;
        int files;
        size_t size;
        int broken;
    };
    // 3 small files take one thread; 10 of 512 KiB (5 MiB) take several.
    const Shape shapes[] = {{"one thread", 3, 1000, 2}, {"threads", 10, 512 << 10, 6}};
    for (const Shape& shape : shapes) {
        for (const Case& c : cases) {
            fs::remove_all(destination);
            fs::create_directories(destination / "Old");
            WriteFile(destination / "Old" / "keep.txt", "kept");
            WriteFile(root / "outside" / "installed.bin", "installed");
            fs::remove(destination / "f0");
            fs::create_hard_link(root / "outside" / "installed.bin", destination / "f0");
            TestPackage made;
            std::string brokenName;
            for (int i = 0; i < shape.files; ++i) {
                // Every other file below new folders, so that the call has folders to take back.
                const std::string name = i % 2 == 1
                                             ? "New/Deep" + std::to_string(i) + "/f" + std::to_string(i)
                                             : "f" + std::to_string(i);
                if (i == shape.broken) brokenName = name;
                made.File(name, std::string(shape.size, static_cast<char>('0' + i)));
            }
            made.WriteTo(package);
            c.breakEntry(package, brokenName);
            const auto before = FolderTree(destination);
            const auto outside = Outside();

            EXPECT_EQ(Unpack(), c.code) << shape.what << ", " << c.what;

            EXPECT_EQ(Summary(FolderTree(destination)), Summary(before)) << shape.what << ", " << c.what;
            EXPECT_EQ(Outside(), outside) << shape.what << ", " << c.what;
            EXPECT_EQ(ReadFile(root / "outside" / "installed.bin"), "installed")
                << shape.what << ", " << c.what;
        }
    }
}

// Several threads inflate the files of a large package at once; entries named like the
// library's own temporary names or holding folder sit beside the entry they would meet. Each
// file ends with its own bytes, and what the package does not name (a folder of that form left
// by someone else) is left alone.
TEST_F(UnpackLibraryTest, EntriesNamedLikeTheLibrarysOwnFilesGetTheirOwnBytes) {
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(destination);
        fs::create_directories(destination / ".fc-hold-1");
        WriteFile(destination / ".fc-hold-1" / "theirs", "theirs");
        std::map<std::string, std::string> expected = {{".fc-hold-1", "<folder>"},
                                                       {".fc-hold-1/theirs", "theirs"}};
        TestPackage made;
        const auto add = [&](const std::string& name, std::string data) {
            expected[name] = data;
            made.File(name, std::move(data));
        };
        add("a", std::string(5 << 20, 'A'));
        add(".fc-0-0.part", "entry one");
        add(".fc-0-1.part", "entry two");
        add(".fc-1-0.part", "entry three");
        add(".fc-4-0.part", "entry four");
        add(".fc-hold-0/x", "entry five");
        add("b", std::string(1 << 20, 'B'));
        expected[".fc-hold-0"] = "<folder>";
        made.WriteTo(package);

        EXPECT_EQ(Unpack(), FC_OK) << "round " << round;

        EXPECT_EQ(Summary(FolderTree(destination)), Summary(expected)) << "round " << round;
    }
}

// The size is still right after the flip, since the first byte merely turns from "d" into "e";
// only the checksum can reveal it. The file must not appear even though all its bytes could be
// read.
TEST_F(UnpackLibraryTest, DamagedEntryDataIsAReadFailureAndLeavesNoFile) {
    TestPackage().File("data.bin", std::string(1000, 'd')).WriteTo(package);
    TestPackage::FlipDataBit(package, "data.bin");
    EXPECT_EQ(Unpack(), FC_ERR_READ);
    EXPECT_TRUE(fs::is_empty(destination));
}

TEST_F(UnpackLibraryTest, AnExistingLinkInTheDestinationIsNeverFollowed) {
    // The link has the name of the folder that the package needs. If it were followed, evil.txt
    // would land in the outside folder although the entry's name looks harmless.
    fs::create_directory_symlink(root / "outside", destination / "Data");
    TestPackage().File("Data/evil.txt", "evil").WriteTo(package);
    const auto outside = Outside();

    EXPECT_EQ(Unpack(), FC_ERR_LINK_IN_DESTINATION);
    EXPECT_FALSE(fs::exists(root / "outside" / "evil.txt"));
    EXPECT_EQ(Outside(), outside);
}

TEST_F(UnpackLibraryTest, AFileIsReplacedByRenameNeverWrittenThroughALinkOrInPlace) {
    // A hard link and a symbolic link that share their file with one outside the destination.
    WriteFile(root / "outside" / "shared.txt", "old shared");
    // Both names point to the same file, so writing into hard.txt in place would change
    // outside/shared.txt too. A rename only replaces the name in the destination.
    fs::create_hard_link(root / "outside" / "shared.txt", destination / "hard.txt");
    // Opening this name for writing would go through the link and overwrite keep.txt; a rename
    // replaces the link itself.
    fs::create_symlink(root / "outside" / "keep.txt", destination / "soft.txt");
    TestPackage().File("hard.txt", "new hard").File("soft.txt", "new soft").WriteTo(package);
    const auto outside = Outside();

    EXPECT_EQ(Unpack(), FC_OK);

    EXPECT_EQ(ReadFile(destination / "hard.txt"), "new hard");
    EXPECT_EQ(ReadFile(destination / "soft.txt"), "new soft");
    // ReadFile alone cannot tell a replaced link from one that was written through, so the type of
    // the name is checked as well.
    EXPECT_FALSE(fs::is_symlink(destination / "soft.txt"));
    EXPECT_EQ(Outside(), outside);
    EXPECT_EQ(FolderTree(destination).size(), 2u) << "no temporary file is left";
}

TEST_F(UnpackLibraryTest, BadArgumentsAndDestinationsHaveTheirOwnCodes) {
    TestPackage().File("a.txt", "a").WriteTo(package);
    WriteFile(root / "file", "not a folder");
    struct Case {
        const char* what;
        // A plain pointer so that a row can pass null. The destination is a std::string because
        // some rows build it from a temporary path, whose characters would be gone before the loop
        // runs.
        const char* package;
        std::string destination;
        int code;
    };
    const Case cases[] = {
        {"no package path", nullptr, destination.string(), FC_ERR_ARGUMENT},
        {"empty package path", "", destination.string(), FC_ERR_ARGUMENT},
        {"empty destination", package.c_str(), "", FC_ERR_ARGUMENT},
        {"missing destination", package.c_str(), (root / "missing").string(), FC_ERR_DESTINATION},
        {"destination is a file", package.c_str(), (root / "file").string(), FC_ERR_DESTINATION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unCompress_(c.package, c.destination.c_str()), c.code) << c.what;
    }
    // Stands apart from the table because a std::string cannot hold a null pointer.
    EXPECT_EQ(unCompress_(package.c_str(), nullptr), FC_ERR_ARGUMENT);
    // The refusal must not create the missing folder either.
    EXPECT_FALSE(fs::exists(root / "missing"));
}

// The entry needs a folder called Data where a file already has that name. The library has to
// report the failure and leave the file with its old content, not replace it with a folder.
TEST_F(UnpackLibraryTest, AFileInTheWayOfAFolderIsAWriteFailure) {
    WriteFile(destination / "Data", "a file");
    TestPackage().File("Data/a.txt", "a").WriteTo(package);
    EXPECT_EQ(Unpack(), FC_ERR_WRITE);
    EXPECT_EQ(ReadFile(destination / "Data"), "a file");
}

}  // namespace
