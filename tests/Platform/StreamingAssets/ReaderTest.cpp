// The streaming-assets reader over a folder and over a zip archive: nested paths, absent files,
// paths that try to leave the root, damaged archives, and the once-per-process start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/StreamingAssets/ReaderError.h"
#include "tests/support/LauncherHarness.h"

namespace {

namespace fs = std::filesystem;
using StreamingAssets::Reader;
using StreamingAssets::ReaderError;

// Keeps an absent file apart from an empty one: nullopt for the first, an empty string for the
// second. A ReaderError passes through to the caller.
std::optional<std::string> ReadText(std::string_view path) {
    auto bytes = Reader::Read(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Reads in binary so that archives survive unchanged. A file that cannot be opened gives an empty
// string and no error.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates missing parent folders and replaces a file that exists, which the damage test uses to
// write a changed archive over the original.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One entry of a test archive: a file, a folder ("name/") or a unix link whose target is `text`.
struct ZipEntry {
    // Must not be empty, since WriteZip looks at its last character to tell a folder from a file.
    std::string name;
    std::string text;
    bool link = false;
};

// Writes an archive with the entries in order, stored uncompressed so that a test can find and
// damage an entry's bytes in the file.
void WriteZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    // ZIP_TRUNCATE discards an archive already at this path, so entries from an earlier write
    // cannot mix with the new ones.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << code;
    for (const auto& entry : entries) {
        if (entry.name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW), 0) << zip_strerror(archive);
            continue;
        }
        // The last argument, 0, tells libzip not to free the buffer. It is not copied either and
        // is read only at zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.text.data(), entry.text.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
        if (entry.link) {
            // A zip entry keeps its unix mode in the upper 16 bits of the external attributes:
            // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000. The type bits in it are what mark
            // the entry as a link; its data is the target path.
            ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                       ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                      0);
        }
    }
    // libzip writes the archive here, so this result covers the output as a whole. A failed ASSERT
    // returns only from WriteZip, and the calling test carries on.
    ASSERT_EQ(zip_close(archive), 0);
}

class ReaderTest : public TestSupport::LauncherHarness {
protected:
    // A file beside the root that no path below the root may reach.
    static constexpr const char* kOutside = "OUTSIDE THE ROOT";

    fs::path OutsideFile() const { return root / "outside.txt"; }

    // Has to be called before the checks: if the file were missing, a path that escaped the root
    // would look just as absent as a refused one.
    void PlantOutside() const { WriteText(OutsideFile(), kOutside); }

    // The files every root of these tests holds.
    void WritePackedFolder() const {
        WriteStreamingAsset("top.txt", "top");
        WriteStreamingAsset("android/clr/eg1.bin", "game bytes");
        WriteStreamingAsset("android/clr/tp1.bin", "");
    }

    // Must hold the same files as WritePackedFolder, or the tests run over both roots would
    // disagree. "android/" has an entry of its own while "android/clr" is only implied by the
    // names below it, so both forms of folder in an archive get tested.
    std::vector<ZipEntry> PackedEntries() const {
        return {{"top.txt", "top"},
                {"android/", ""},
                {"android/clr/eg1.bin", "game bytes"},
                {"android/clr/tp1.bin", ""}};
    }
};

// The same relative reads give the same answers from a folder root and a zip root.
struct RootKind {
    const char* name;
    bool zip;
    // gtest finds this by name and uses it to print the parameter in failure messages, in place of
    // a dump of the struct's bytes.
    friend void PrintTo(const RootKind& kind, std::ostream* os) { *os << kind.name; }
};

class ReaderRootTest : public ReaderTest, public testing::WithParamInterface<RootKind> {
protected:
    // Puts the same files behind whichever root the parameter selects and starts the reader on it.
    // Files have to be in place first, as Init opens the archive.
    void StartRoot() {
        if (GetParam().zip) {
            WriteZip(root / "packed.zip", PackedEntries());
            ASSERT_TRUE(Reader::Init((root / "packed.zip").string()));
        } else {
            WritePackedFolder();
            ASSERT_TRUE(Reader::Init(streamingAssetsPath.string()));
        }
    }
};

TEST_P(ReaderRootTest, ReadsNestedFilesByTheirRelativePath) {
    StartRoot();
    EXPECT_TRUE(Reader::IsInitialized());
    // Covers paths that need tidying as well as plain ones: "./android//clr/eg1.bin" must come
    // down to "android/clr/eg1.bin". "top.txt/more" uses a file as if it were a folder, which
    // counts as absent and not as an error.
    const std::vector<std::pair<std::string, std::optional<std::string>>> reads = {
        {"top.txt", "top"},
        {"android/clr/eg1.bin", "game bytes"},
        {"./android//clr/eg1.bin", "game bytes"},
        {"android/clr/tp1.bin", ""},
        {"android/clr/missing.bin", std::nullopt},
        {"missing/eg1.bin", std::nullopt},
        {"top.txt/more", std::nullopt},
        // A folder is not a file.
        {"android", std::nullopt},
        {"android/clr", std::nullopt},
    };
    for (const auto& [path, expected] : reads) {
        EXPECT_EQ(ReadText(path), expected) << path;
        // Exists must agree with Read on every path. The empty tp1.bin matters here: its text is
        // empty but it has a value, so it exists.
        EXPECT_EQ(Reader::Exists(path), expected.has_value()) << path;
    }
}

TEST_P(ReaderRootTest, PathsThatLeaveTheRootReadAsAbsent) {
    PlantOutside();
    StartRoot();
    // Several of these would hit a real file if handled loosely: the backslash form of eg1.bin if
    // backslashes were separators, "/top.txt" if the leading slash were dropped. The string with a
    // NUL inside is built with an explicit length, as otherwise it would end at "top.txt", which
    // exists.
    const std::vector<std::string> hostile = {
        "",
        "../outside.txt",
        "android/../../outside.txt",
        "android/clr/../../../outside.txt",
        OutsideFile().string(),
        "..\\outside.txt",
        "android\\clr\\eg1.bin",
        std::string("top.txt\0../outside.txt", 23),
        "C:/outside.txt",
        "/top.txt",
    };
    for (const auto& path : hostile) {
        EXPECT_FALSE(Reader::Exists(path)) << path;
        // Absent means nullopt and no exception; a throw would end the test at this path.
        EXPECT_EQ(Reader::Read(path), std::nullopt) << path;
    }
    // Shows that the planted file was there all along and was left unchanged.
    EXPECT_EQ(FileText(OutsideFile()), kOutside);
}

// The generator names each run after its root, giving test names that end in /Folder and /Zip.
INSTANTIATE_TEST_SUITE_P(Roots, ReaderRootTest,
                         testing::Values(RootKind{"Folder", false}, RootKind{"Zip", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, BeforeInitNothingIsFound) {
    WritePackedFolder();
    EXPECT_FALSE(Reader::IsInitialized());
    EXPECT_FALSE(Reader::Exists("top.txt"));
    EXPECT_EQ(Reader::Read("top.txt"), std::nullopt);
}

TEST_F(ReaderTest, AFolderRootFollowsNoLinkAndReadsOnlyRegularFiles) {
    PlantOutside();
    WritePackedFolder();
    fs::create_symlink(OutsideFile(), streamingAssetsPath / "outside-link.txt");
    // Makes the link a folder in the middle of a path, so "up/outside.txt" checks that links are
    // refused in every component and not just the last.
    fs::create_symlink(root, streamingAssetsPath / "up");
    // A link that stays inside the root is refused too: no link is followed at all.
    fs::create_symlink(streamingAssetsPath / "top.txt", streamingAssetsPath / "inside-link.txt");
    fs::create_directory_symlink(streamingAssetsPath / "android", streamingAssetsPath / "android-link");
    // Opening a FIFO for reading would wait for a writer; it is refused without waiting.
    ASSERT_EQ(::mkfifo((streamingAssetsPath / "pipe").c_str(), 0600), 0);
    // Started after the links and the FIFO are in place: their presence must not make Init fail,
    // only the reads of them.
    ASSERT_TRUE(Reader::Init(streamingAssetsPath.string()));

    for (const char* path : {"outside-link.txt", "up/outside.txt", "inside-link.txt", "android-link/clr/eg1.bin",
                             "pipe"}) {
        EXPECT_FALSE(Reader::Exists(path)) << path;
        EXPECT_EQ(Reader::Read(path), std::nullopt) << path;
    }
    // The same file that was refused through android-link is readable by its real path, so the
    // refusal above comes from the link.
    EXPECT_EQ(ReadText("android/clr/eg1.bin"), "game bytes");
}

TEST_F(ReaderTest, AZipRootFindsNoEntryWhoseNameLeavesTheRootNorAnyLinkEntry) {
    // Each bad name leaves the root in its own way: a parent step, a leading slash, a backslash
    // and a drive prefix. The link entry has a harmless name, but its target lies outside.
    WriteZip(root / "packed.zip", {{"../outside.txt", kOutside},
                                   {"/abs.txt", kOutside},
                                   {"dir\\back.txt", kOutside},
                                   {"C:/drive.txt", kOutside},
                                   {"link.txt", "../outside.txt", true},
                                   {"good.txt", "good"}});
    // Bad entries do not spoil the archive: Init succeeds and the good entry stays readable.
    ASSERT_TRUE(Reader::Init((root / "packed.zip").string()));
    // Asks for each entry by its raw name and by what a lenient clean-up could turn it into.
    // "../outside.txt" is also tried as "outside.txt", and "dir\back.txt" as "dir/back.txt" and
    // "back.txt".
    for (const char* path : {"../outside.txt", "outside.txt", "abs.txt", "/abs.txt", "dir/back.txt",
                             "dir\\back.txt", "back.txt", "C:/drive.txt", "drive.txt", "link.txt"}) {
        EXPECT_FALSE(Reader::Exists(path)) << path;
        EXPECT_EQ(Reader::Read(path), std::nullopt) << path;
    }
    EXPECT_EQ(ReadText("good.txt"), "good");
}

TEST_F(ReaderTest, OfTwoZipEntriesThatNameOneFileTheFirstWins) {
    // Both names come down to a/b.txt once the "./" and the doubled slash are removed. WriteZip
    // keeps the order given, so "first" is the earlier entry.
    WriteZip(root / "packed.zip", {{"a/b.txt", "first"}, {"./a//b.txt", "second"}});
    ASSERT_TRUE(Reader::Init((root / "packed.zip").string()));
    EXPECT_EQ(ReadText("a/b.txt"), "first");
}

TEST_F(ReaderTest, AFolderInsideAnArchiveIsTheRoot) {
    // "assetsmore/x.txt" begins with the same letters as the root folder without being in it. If
    // the prefix were matched without its slash, the entry would turn up as "more/x.txt", which is
    // asked for below.
    WriteZip(root / "base.apk", {{"assets/android/clr/eg1.bin", "game bytes"},
                                 {"assets/top.txt", "top"},
                                 {"classes.dex", "code"},
                                 {"assetsmore/x.txt", "x"}});
    // The "!/" parts the archive's path from the folder inside it: here base.apk is opened and
    // "assets" becomes the root, so "top.txt" reads the entry "assets/top.txt".
    ASSERT_TRUE(Reader::Init((root / "base.apk").string() + "!/assets"));
    EXPECT_EQ(ReadText("android/clr/eg1.bin"), "game bytes");
    EXPECT_EQ(ReadText("top.txt"), "top");
    // Entries beside the folder are outside the root.
    EXPECT_EQ(Reader::Read("classes.dex"), std::nullopt);
    // A parent step may not climb out of the folder, even though the entry it would reach is in
    // the same archive.
    EXPECT_EQ(Reader::Read("../classes.dex"), std::nullopt);
    EXPECT_EQ(Reader::Read("x.txt"), std::nullopt);
    EXPECT_EQ(Reader::Read("more/x.txt"), std::nullopt);
}

TEST_F(ReaderTest, APathThatNamesNoRootFailsInitAndLeavesTheReaderUnstarted) {
    WriteText(root / "not-a-zip.zip", "this is plain text, not an archive");
    WriteZip(root / "good.zip", PackedEntries());
    // An archive cut short loses its central directory.
    const std::string whole = FileText(root / "good.zip");
    // The record that ends a zip file is 22 bytes long when it has no comment, so dropping 10
    // bytes leaves it incomplete and the archive can no longer be recognised.
    WriteText(root / "cut.zip", whole.substr(0, whole.size() - 10));
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    // Messages are compared whole, including the path. A missing plain path is reported as neither
    // folder nor archive, while one with "!/" is taken as an archive at once and fails on opening
    // it.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"", "streaming assets: no streaming-assets path"},
        {(root / "missing").string(), "streaming assets: no folder or archive at " + (root / "missing").string()},
        {(root / "pipe").string(), "streaming assets: no folder or archive at " + (root / "pipe").string()},
        {(root / "not-a-zip.zip").string(),
         "streaming assets: cannot open the archive " + (root / "not-a-zip.zip").string() + ": Not a zip archive"},
        {(root / "cut.zip").string(),
         "streaming assets: cannot open the archive " + (root / "cut.zip").string() + ": Not a zip archive"},
        {(root / "missing.apk").string() + "!/assets",
         "streaming assets: cannot open the archive " + (root / "missing.apk").string() + ": No such file"},
        {(root / "good.zip").string() + "!/../assets",
         "streaming assets: not a folder inside an archive: " + (root / "good.zip").string() + "!/../assets"},
    };
    for (const auto& [path, message] : failures) {
        try {
            Reader::Init(path);
            // Reached only if Init returns, so a quiet false counts as a failure just as true
            // does.
            ADD_FAILURE() << "no error for " << path;
        } catch (const ReaderError& e) {
            EXPECT_EQ(std::string(e.what()), message) << path;
        }
        // A failed start must not count as the first one. Otherwise the good root below would be
        // turned away with false, as a second Init is.
        EXPECT_FALSE(Reader::IsInitialized()) << path;
    }
    // A later start with a good root succeeds.
    EXPECT_TRUE(Reader::Init((root / "good.zip").string()));
    EXPECT_EQ(ReadText("top.txt"), "top");
}

TEST_F(ReaderTest, ADamagedEntryRaisesOnReadAndLeavesTheOthersReadable) {
    WriteZip(root / "packed.zip", {{"good.txt", "good"}, {"damaged.txt", "DAMAGE-ME-PLEASE"}});
    std::string bytes = FileText(root / "packed.zip");
    // Works because WriteZip stores entries uncompressed, so the text appears in the file byte for
    // byte.
    const size_t at = bytes.find("DAMAGE-ME-PLEASE");
    ASSERT_NE(at, std::string::npos);
    // Changes one byte and keeps the length, so names, sizes and offsets still hold and the
    // archive opens. Only the entry's checksum no longer matches its data.
    bytes[at] = 'X';
    WriteText(root / "packed.zip", bytes);
    ASSERT_TRUE(Reader::Init((root / "packed.zip").string()));

    // Exists does not check the contents; the damage shows only when the entry is read.
    EXPECT_TRUE(Reader::Exists("damaged.txt"));
    try {
        Reader::Read("damaged.txt");
        ADD_FAILURE() << "a damaged entry read without an error";
    } catch (const ReaderError& e) {
        EXPECT_EQ(std::string(e.what()), "streaming assets: cannot read damaged.txt: CRC error");
    }
    // The failed read must not leave the open archive unusable for other entries.
    EXPECT_EQ(ReadText("good.txt"), "good");
}

TEST_F(ReaderTest, ASecondInitKeepsTheFirstRoot) {
    WritePackedFolder();
    WriteZip(root / "other.zip", {{"top.txt", "other"}});
    ASSERT_TRUE(Reader::Init(streamingAssetsPath.string()));
    // A repeated start reports false and does not throw, and the final read shows that the
    // folder's "top" was not replaced by the archive's "other".
    EXPECT_FALSE(Reader::Init((root / "other.zip").string()));
    // Not even a path that would fail is looked at again.
    EXPECT_FALSE(Reader::Init((root / "missing").string()));
    EXPECT_EQ(ReadText("top.txt"), "top");
}

TEST_F(ReaderTest, TheOneResetOfProcessStateCoversTheReader) {
    const auto entries = Engine::ProcessStateRegistry::Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& entry) { return entry.name == "StreamingAssets::Reader"; });
    // Must be an ASSERT, since the iterator is dereferenced from the next line on.
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->layer, Engine::ResetLayer::Platform);
    WritePackedFolder();
    // The reader has to be running before the reset, or the checks after it would pass without the
    // reset doing anything.
    ASSERT_TRUE(Reader::Init(streamingAssetsPath.string()));
    // Calls just this entry's reset, so the change seen below comes from the reader's own
    // registration and not from another one.
    found->reset();
    EXPECT_FALSE(Reader::IsInitialized());
    EXPECT_EQ(Reader::Read("top.txt"), std::nullopt);
}

}  // namespace
