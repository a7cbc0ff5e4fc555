#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Crypto/Sha256.h"
#include "Platform/Unpack/TOOLUnCompress.h"
#include "tests/Platform/Unpack/TestPackage.h"
#include "tests/support/FolderTree.h"
#include "tools/Ed25519Signer.h"
#include "tools/UpdatePackageWriter.h"

namespace fs = std::filesystem;
using TestSupport::TestPackage;

namespace {

using UnCompress = int (*)(const char*, const char*);
using UnCompressSigned = int (*)(const char*, const char*, const char*);
using UnCompressSignedWithLimits = int (*)(const char*, const char*, const char*, uint64_t, uint64_t);
using Files = std::vector<std::pair<std::string, std::string>>;

std::string ReadFile(const fs::path& file) { return TestSupport::ReadWholeFile(file); }

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on. Binary mode and the string's own length keep zero bytes intact. The
// parent folder must already exist.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

using TestSupport::FolderTree;

// A manifest in the packaging tool's form, for the files as given (name and data).
std::string ManifestOf(const Files& files, const std::string& version = "1002") {
    // Names and the version are pasted in without JSON escaping, so a test can shape the raw text.
    // The name written in C++ as "a\\\\b" puts two backslashes in the manifest, which a JSON
    // parser reads as the single backslash of a\b.
    std::string text = "{\"resourceVersion\":" + version + ",\"files\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) text += ',';
        text += "{\"name\":\"" + files[i].first + "\",\"size\":" + std::to_string(files[i].second.size()) +
                ",\"sha256\":\"" + Crypto::Sha256::Hex(files[i].second) + "\"}";
    }
    // The closing line end belongs to the manifest: signatures are made over these exact bytes,
    // and the tests expect the same bytes in the written manifest.json.
    return text + "]}\n";
}

// Builds one element of the "files" array in the same form as ManifestOf, for manifests put
// together by hand, such as the one that lists a name twice.
std::string Entry(const std::string& name, const std::string& data) {
    return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(data.size()) + ",\"sha256\":\"" +
           Crypto::Sha256::Hex(data) + "\"}";
}

// The library is loaded by path, the way the launcher loads it by name.
class SignedUnpackTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The fatal assertion returns from this function
    // when loading fails, so dlsym is not called on a null handle and the three pointers stay null
    // for SetUp to catch.
    static void SetUpTestSuite() {
        // RTLD_NOW resolves the library's undefined functions at load time, so a missing one fails
        // here and not in the middle of a test. RTLD_LOCAL keeps its symbols from resolving
        // references in libraries loaded later.
        library_ = ::dlopen(LAUNCHER_TEST_UNPACK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        // The cast must agree with the exported function's real signature, because the compiler
        // cannot check a pointer that comes from dlsym. A name that is not exported gives null.
        plain_ = reinterpret_cast<UnCompress>(::dlsym(library_, "TOOLUnCompress"));
        signed_ = reinterpret_cast<UnCompressSigned>(::dlsym(library_, "TOOLUnCompressSigned"));
        withLimits_ =
            reinterpret_cast<UnCompressSignedWithLimits>(::dlsym(library_, "TOOLUnCompressSignedWithLimits"));
    }
    // The handle is null when loading failed, hence the check. After dlclose the function pointers
    // still hold their old addresses and must not be called until the library is loaded again.
    static void TearDownTestSuite() {
        if (library_ != nullptr) ::dlclose(library_);
        library_ = nullptr;
    }

    // The pointers are checked before the file system is touched, so a library that lacks an entry
    // point fails the test here instead of crashing on a null call.
    void SetUp() override {
        ASSERT_NE(plain_, nullptr);
        ASSERT_NE(signed_, nullptr);
        ASSERT_NE(withLimits_, nullptr);
        // The process id and the test name together keep tests apart when several processes run
        // them at the same time.
        root = fs::temp_directory_path() / ("signed-unpack-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that ended without TearDown may have left a folder of
        // this name, and its files would spoil the snapshots.
        fs::remove_all(root);
        // The destination has to exist before the call: unpacking into a missing folder is
        // answered with FC_ERR_DESTINATION.
        fs::create_directories(root / "Version");
        fs::create_directories(root / "outside");
        // Gives the outside snapshot a file with known content, so a change or removal next to the
        // destination is noticed.
        WriteFile(root / "outside" / "keep.txt", "outside");
        destination = root / "Version";
        package = root / "pkg.zip";
        publicKey = key.PublicKeyBase64();
    }
    void TearDown() override { fs::remove_all(root); }

    int Unpack() { return signed_(package.c_str(), destination.c_str(), publicKey.c_str()); }
    // The package itself lies in root too, so a test takes its first snapshot only after the
    // package has been written; taken earlier, the two snapshots would differ without any fault of
    // the library.
    std::map<std::string, std::string> Outside() { return FolderTree(root, destination); }

    // Returns the raw signature bytes as a string, not as hex or base64, because that is what goes
    // into manifest.sig. The string may contain zero bytes, so its length must be used and not a C
    // string.
    std::string Sign(const std::string& text) const {
        const std::vector<uint8_t> signature =
            key.Sign({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        return {signature.begin(), signature.end()};
    }

    // The manifest and its signature first, as the packaging tool writes them, then the files.
    TestPackage Signed(const std::string& manifest, const Files& files) const {
        // The manifest text and the packed files are independent arguments, so a test can make
        // them disagree. Whatever text is given gets a valid signature, which lets a malformed
        // manifest pass the signature check and reach the checks behind it.
        TestPackage made;
        made.File("manifest.json", manifest).File("manifest.sig", Sign(manifest));
        for (const auto& [name, data] : files) made.File(name, data);
        return made;
    }
    // The consistent case: the manifest is derived from the very files that are packed.
    TestPackage Signed(const Files& files) const { return Signed(ManifestOf(files), files); }

    // The handle and the pointers are static because the suite's set-up function is static and the
    // tests share one loaded library, while each test runs on its own fixture object.
    static inline void* library_ = nullptr;
    static inline UnCompress plain_ = nullptr;
    static inline UnCompressSigned signed_ = nullptr;
    static inline UnCompressSignedWithLimits withLimits_ = nullptr;

    // Made anew with each fixture object, so no test depends on a fixed key or on another test's
    // key.
    Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
    std::string publicKey;
    fs::path root;
    fs::path destination;
    fs::path package;
};

// Takes the packaging tool's own output through the library, so the two must agree on the
// manifest's form, the signature and the layout of the package.
TEST_F(SignedUnpackTest, APackageFromThePackagingToolIsWrittenWithItsManifestAndSignature) {
    fs::create_directories(root / "content" / "Data" / "Scripts");
    WriteFile(root / "content" / "Update.ver", "1.0.0,1002");
    // The length 7 is given because the literal starts with a zero byte: three control bytes and
    // four letters. Without it the string would end at the first byte and be empty.
    WriteFile(root / "content" / "Data" / "Scripts" / "eg1.bin", std::string("\0\1\2game", 7));
    WriteFile(root / "content" / "Data" / "empty.txt", "");
    Tools::UpdatePackageWriter writer(1002);
    writer.AddFolder(root / "content");
    writer.Write(package, key);
    const std::string manifest = writer.Manifest();
    const auto outside = Outside();

    // The key as the packaging tool's key file holds it, with its line end.
    EXPECT_EQ(signed_(package.c_str(), destination.c_str(), (publicKey + "\n").c_str()), FC_OK);

    const std::map<std::string, std::string> written = FolderTree(destination);
    // This one is fatal because the at() calls below would throw if the signature file were
    // missing.
    ASSERT_EQ(written.count("manifest.sig"), 1u);
    EXPECT_EQ(written.at("manifest.sig").size(), 64u);
    EXPECT_EQ(written.at("manifest.sig"), Sign(manifest)) << "Ed25519 signatures are deterministic";
    const std::map<std::string, std::string> expected = {
        {"Update.ver", "1.0.0,1002"},     {"Data", "<folder>"},
        {"Data/Scripts", "<folder>"},     {"Data/Scripts/eg1.bin", std::string("\0\1\2game", 7)},
        {"Data/empty.txt", ""},           {"manifest.json", manifest},
        {"manifest.sig", Sign(manifest)},
    };
    // Comparing whole maps also catches files and folders that should not be there, not just
    // missing or wrong ones.
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Outside(), outside);
}

TEST_F(SignedUnpackTest, FolderEntriesAndDeflatedFilesAreAccepted) {
    const Files files = {{"Data/big.bin", std::string(200000, 'b')}, {"Update.ver", "1.0.0,1003"}};
    const std::string manifest = ManifestOf(files, "1003");
    // The manifest is the second entry and the signature the fifth, so the library has to find
    // them by name and not by position. The manifest does not list Empty/, which shows that a
    // folder entry needs no line of its own there.
    TestPackage()
        .Folder("Data/")
        .File("manifest.json", manifest)
        .Folder("Empty/")
        .Deflated("Data/big.bin", files[0].second)
        .File("manifest.sig", Sign(manifest))
        .File("Update.ver", files[1].second)
        .WriteTo(package);

    EXPECT_EQ(Unpack(), FC_OK);

    const std::map<std::string, std::string> expected = {
        {"Data", "<folder>"},         {"Empty", "<folder>"},       {"Data/big.bin", files[0].second},
        {"Update.ver", "1.0.0,1003"}, {"manifest.json", manifest}, {"manifest.sig", Sign(manifest)},
    };
    EXPECT_EQ(FolderTree(destination), expected);
}

TEST_F(SignedUnpackTest, EachRefusedPackageHasItsOwnCodeAndWritesNothing) {
    const Files good = {{"Data/a.txt", "alpha"}, {"Update.ver", "1.0.0,1002"}};
    const std::string goodManifest = ManifestOf(good);
    const Tools::Ed25519Signer otherKey = Tools::Ed25519Signer::Generate();
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int code;
        std::string key = {};  // the fixture's key when empty
    };
    const auto manifestOnly = [&](std::string manifest, Files files = {}) {
        return [this, manifest, files](const fs::path& file) { Signed(manifest, files).WriteTo(file); };
    };
    const auto files = [&](Files files, std::string manifest) { return manifestOnly(manifest, files); };
    const auto signedGood = [&](const fs::path& file) { Signed(good).WriteTo(file); };
    const std::string aHash = Crypto::Sha256::Hex("alpha");
    const std::string deep = std::string(9, '[') + std::string(9, ']');
    const Case cases[] = {
        // The key.
        {"empty key", signedGood, FC_ERR_NO_KEY, " "},
        {"key not base64", signedGood, FC_ERR_NO_KEY, std::string(43, '*') + "="},
        {"key of 31 bytes", signedGood, FC_ERR_NO_KEY, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="},
        {"key of 33 bytes", signedGood, FC_ERR_NO_KEY, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"key without its padding", signedGood, FC_ERR_NO_KEY, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"key with stray low bits", signedGood, FC_ERR_NO_KEY,
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB="},
        // The manifest's entries.
        {"unsigned package",
         [](const fs::path& file) { TestPackage().File("Update.ver", "1").WriteTo(file); },
         FC_ERR_NO_MANIFEST},
        {"no signature",
         [&](const fs::path& file) { TestPackage().File("manifest.json", ManifestOf({})).WriteTo(file); },
         FC_ERR_NO_MANIFEST},
        {"manifest below a folder",
         [&](const fs::path& file) {
             TestPackage()
                 .File("a/manifest.json", goodManifest)
                 .File("manifest.sig", Sign(goodManifest))
                 .WriteTo(file);
         },
         FC_ERR_NO_MANIFEST},
        {"manifest as a folder",
         [&](const fs::path& file) {
             TestPackage().Folder("manifest.json/").File("manifest.sig", Sign(goodManifest)).WriteTo(file);
         },
         FC_ERR_NO_MANIFEST},
        {"signature of 63 bytes",
         [&](const fs::path& file) {
             TestPackage()
                 .File("manifest.json", goodManifest)
                 .File("manifest.sig", Sign(goodManifest).substr(1))
                 .WriteTo(file);
         },
         FC_ERR_NO_MANIFEST},
        {"signature of 65 bytes",
         [&](const fs::path& file) {
             TestPackage()
                 .File("manifest.json", goodManifest)
                 .File("manifest.sig", Sign(goodManifest) + "x")
                 .WriteTo(file);
         },
         FC_ERR_NO_MANIFEST},
        {"manifest over 16 MiB",
         [&](const fs::path& file) {
             const std::string big = goodManifest + std::string((16 << 20) - goodManifest.size() + 1, ' ');
             TestPackage().Deflated("manifest.json", big).File("manifest.sig", Sign(big)).WriteTo(file);
         },
         FC_ERR_NO_MANIFEST},
        {"manifest that lies about its size",
         [&](const fs::path& file) {
             Signed(good).WriteTo(file);
             TestPackage::SetDeclaredSize(file, "manifest.json",
                                          static_cast<uint32_t>(goodManifest.size() - 1));
         },
         FC_ERR_NO_MANIFEST},
        // The signature.
        {"signed by another key",
         [&](const fs::path& file) {
             const std::vector<uint8_t> other =
                 otherKey.Sign({reinterpret_cast<const uint8_t*>(goodManifest.data()), goodManifest.size()});
             TestPackage()
                 .File("manifest.json", goodManifest)
                 .File("manifest.sig", std::string(other.begin(), other.end()))
                 .WriteTo(file);
         },
         FC_ERR_BAD_SIGNATURE},
        {"manifest changed after signing",
         [&](const fs::path& file) {
             TestPackage()
                 .File("manifest.json", goodManifest + " ")
                 .File("manifest.sig", Sign(goodManifest))
                 .WriteTo(file);
         },
         FC_ERR_BAD_SIGNATURE},
        {"verified against another key", signedGood, FC_ERR_BAD_SIGNATURE, otherKey.PublicKeyBase64()},
        // The manifest's form.
        {"not JSON", manifestOnly("{\"resourceVersion\":1002,"), FC_ERR_BAD_MANIFEST},
        {"an array at the top", manifestOnly("[]"), FC_ERR_BAD_MANIFEST},
        {"version as text", manifestOnly("{\"resourceVersion\":\"1002\",\"files\":[]}"), FC_ERR_BAD_MANIFEST},
        {"version with a fraction", manifestOnly("{\"resourceVersion\":1002.5,\"files\":[]}"),
         FC_ERR_BAD_MANIFEST},
        {"no files", manifestOnly("{\"resourceVersion\":1002}"), FC_ERR_BAD_MANIFEST},
        {"an extra key", manifestOnly("{\"resourceVersion\":1002,\"files\":[],\"run\":\"x\"}"),
         FC_ERR_BAD_MANIFEST},
        {"a key twice, the last of the wrong type",
         manifestOnly("{\"resourceVersion\":1002,\"files\":[],\"resourceVersion\":\"1002\"}"),
         FC_ERR_BAD_MANIFEST},
        {"a file with an extra key",
         manifestOnly("{\"resourceVersion\":1,\"files\":[{\"name\":\"a\",\"size\":5,\"sha256\":\"" + aHash +
                      "\",\"mode\":\"a\"}]}"),
         FC_ERR_BAD_MANIFEST},
        {"nested too deep", manifestOnly("{\"resourceVersion\":1002,\"files\":" + deep + "}"),
         FC_ERR_BAD_MANIFEST},
        {"negative size",
         manifestOnly("{\"resourceVersion\":1,\"files\":[{\"name\":\"a\",\"size\":-1,\"sha256\":\"" + aHash +
                      "\"}]}"),
         FC_ERR_BAD_MANIFEST},
        {"size with a fraction",
         manifestOnly("{\"resourceVersion\":1,\"files\":[{\"name\":\"a\",\"size\":5.0,\"sha256\":\"" + aHash +
                      "\"}]}"),
         FC_ERR_BAD_MANIFEST},
        {"upper-case hash",
         manifestOnly("{\"resourceVersion\":1,\"files\":[{\"name\":\"a\",\"size\":5,\"sha256\":\"" +
                      Crypto::Sha256::Hex("alpha").replace(0, 1, "A") + "\"}]}"),
         FC_ERR_BAD_MANIFEST},
        {"short hash",
         manifestOnly("{\"resourceVersion\":1,\"files\":[{\"name\":\"a\",\"size\":5,\"sha256\":\"" +
                      aHash.substr(1) + "\"}]}"),
         FC_ERR_BAD_MANIFEST},
        {"a name twice",
         files({{"a", "alpha"}},
               "{\"resourceVersion\":1,\"files\":[" + Entry("a", "alpha") + "," + Entry("a", "alpha") + "]}"),
         FC_ERR_BAD_MANIFEST},
        {"a parent component", files({}, ManifestOf({{"../a", "alpha"}})), FC_ERR_BAD_MANIFEST},
        {"a backslash", files({}, ManifestOf({{"a\\\\b", "alpha"}})), FC_ERR_BAD_MANIFEST},
        {"an absolute name", files({}, ManifestOf({{"/a", "alpha"}})), FC_ERR_BAD_MANIFEST},
        {"a folder name", files({}, ManifestOf({{"a/", "alpha"}})), FC_ERR_BAD_MANIFEST},
        {"the manifest's own name", files({}, ManifestOf({{"manifest.sig", "alpha"}})), FC_ERR_BAD_MANIFEST},
        {"a file on another file's path", files({}, ManifestOf({{"a", "alpha"}, {"a/b", "beta"}})),
         FC_ERR_BAD_MANIFEST},
        // The entries against the manifest.
        {"a file missing", files({{"Data/a.txt", "alpha"}}, goodManifest), FC_ERR_MANIFEST_MISMATCH},
        {"an extra file", files({good[0], good[1], {"run.sh", "x"}}, goodManifest), FC_ERR_MANIFEST_MISMATCH},
        {"another size", files({good[0], {"Update.ver", "1.0.0,10020"}}, goodManifest),
         FC_ERR_MANIFEST_MISMATCH},
        {"a folder entry on a file's name",
         [&](const fs::path& file) { Signed(goodManifest, good).Folder("Update.ver/").WriteTo(file); },
         FC_ERR_MANIFEST_MISMATCH},
        // The zip reader already refuses a directory with two entries of one name.
        {"a file twice",
         [&](const fs::path& file) {
             Signed(goodManifest, good).File("Update.vex", "1.0.0,1002").WriteTo(file);
             TestPackage::Rename(file, "Update.vex", "Update.ver");
         },
         FC_ERR_NOT_A_PACKAGE},
        // The entries' own checks hold as in the plain entry.
        {"an entry leaving the destination",
         [&](const fs::path& file) { Signed(good).File("../x", "x").WriteTo(file); },
         FC_ERR_PARENT_COMPONENT},
        {"a link entry", [&](const fs::path& file) { Signed(good).Link("link", "../outside").WriteTo(file); },
         FC_ERR_LINK_ENTRY},
    };
    for (const Case& c : cases) {
        fs::remove(package);
        c.make(package);
        const auto outside = Outside();
        const std::string& keyText = c.key.empty() ? publicKey : c.key;
        EXPECT_EQ(signed_(package.c_str(), destination.c_str(), keyText.c_str()), c.code) << c.what;
        EXPECT_TRUE(fs::is_empty(destination)) << c.what;
        EXPECT_EQ(Outside(), outside) << c.what;
    }
}

// The package is good and each call spoils just one argument, so every code has one possible
// cause. A null key is answered with the key's code, while a null package path gets the general
// argument code.
TEST_F(SignedUnpackTest, MissingArgumentsAndKeyHaveTheirCodes) {
    Signed({{"a.txt", "a"}}).WriteTo(package);
    EXPECT_EQ(signed_(nullptr, destination.c_str(), publicKey.c_str()), FC_ERR_ARGUMENT);
    EXPECT_EQ(signed_(package.c_str(), "", publicKey.c_str()), FC_ERR_ARGUMENT);
    EXPECT_EQ(signed_(package.c_str(), destination.c_str(), nullptr), FC_ERR_NO_KEY);
    EXPECT_EQ(signed_(package.c_str(), destination.c_str(), ""), FC_ERR_NO_KEY);
    EXPECT_EQ(signed_((root / "missing.zip").c_str(), destination.c_str(), publicKey.c_str()),
              FC_ERR_NO_PACKAGE);
    EXPECT_EQ(signed_(package.c_str(), (root / "missing").c_str(), publicKey.c_str()), FC_ERR_DESTINATION);
    EXPECT_TRUE(fs::is_empty(destination));
}

// A refused package writes nothing, also when the refusal comes while writing: the destination
// (here a staging copy of the installed version, whose files are hard links shared with it) is
// byte for byte as it was, the installed file it would have replaced included. Large packages are
// inflated on several threads; the code is the first failing file's, as on one thread.
TEST_F(SignedUnpackTest, ARefusalWhileWritingLeavesTheDestinationByteForByteAsItWas) {
    struct Case {
        const char* what;
        int broken;
        // Makes the package from the listed files, breaking the one named.
        std::function<void(const Files&, const std::string&)> make;
        int code;
    };
    const auto differentBytes = [this](const Files& files, const std::string& name) {
        Files packed = files;
        for (auto& [packedName, data] : packed) {
            if (packedName == name) data.back() = 'Z';
        }
        Signed(ManifestOf(files), packed).WriteTo(package);
    };
    const auto sizeLie = [this](const Files& files, const std::string& name) {
        // The manifest and the entry's headers agree on 100 bytes; the data holds more.
        Files listed = files;
        for (auto& [listedName, data] : listed) {
            if (listedName == name) data = std::string(100, 'x');
        }
        Signed(ManifestOf(listed), files).WriteTo(package);
        TestPackage::SetDeclaredSize(package, name, 100);
    };
    const auto damaged = [this](const Files& files, const std::string& name) {
        Signed(files).WriteTo(package);
        TestPackage::FlipDataBit(package, name);
    };
    const auto folderInTheWay = [this](const Files& files, const std::string& name) {
        Signed(files).WriteTo(package);
        fs::create_directories(destination / name);
    };
    const Case cases[] = {
        {"the second file's bytes differ", 1, differentBytes, FC_ERR_HASH_MISMATCH},
        {"the last file's bytes differ", -1, differentBytes, FC_ERR_HASH_MISMATCH},
        {"the second file lies about its size", 1, sizeLie, FC_ERR_SIZE_MISMATCH},
        {"the second file's data is damaged", 1, damaged, FC_ERR_READ},
        {"a folder on the second file's name", 1, folderInTheWay, FC_ERR_WRITE},
    };
    struct Shape {
        const char* what;
        int files;
        size_t size;
    };
    // 3 small files take one thread; 12 of 512 KiB (6 MiB) take several.
    const Shape shapes[] = {{"one thread", 3, 1000}, {"threads", 12, 512 << 10}};
    for (const Shape& shape : shapes) {
        Files files;
        for (int i = 0; i < shape.files; ++i) {
            // Every other file below a new folder, so that the call has folders to take back.
            const std::string number = std::to_string(10 + i);
            files.emplace_back(
                i % 2 == 1 ? "Data/Sub" + number + "/f" + number + ".bin" : "Data/f" + number + ".bin",
                std::string(shape.size, static_cast<char>('a' + i)));
        }
        for (const Case& c : cases) {
            const std::string what = std::string(shape.what) + ", " + c.what;
            fs::remove_all(destination);
            fs::create_directories(destination / "Data");
            WriteFile(destination / "manifest.json", "the installed manifest");
            WriteFile(root / "outside" / "installed.bin", "installed");
            fs::create_hard_link(root / "outside" / "installed.bin", destination / files[0].first);
            const int broken = c.broken < 0 ? shape.files - 1 : c.broken;
            c.make(files, files[broken].first);
            const auto before = FolderTree(destination);
            const auto outside = Outside();

            EXPECT_EQ(Unpack(), c.code) << what;

            EXPECT_TRUE(FolderTree(destination) == before) << what << ": the destination changed";
            EXPECT_EQ(Outside(), outside) << what;
            EXPECT_EQ(ReadFile(root / "outside" / "installed.bin"), "installed") << what;
        }
    }
}

// Several threads inflate the files of a large package at once; entries named like the
// library's own temporary names or holding folder sit beside the entry they would meet, and each
// file ends with its own bytes. The manifest and the signature replace the installed ones.
TEST_F(SignedUnpackTest, ALargePackageIsWrittenWholeWithEntriesNamedLikeTheLibrarysOwnFiles) {
    const Files files = {
        {"a", std::string(5 << 20, 'A')}, {".fc-2-0.part", "entry one"},  {".fc-0-0.part", "entry two"},
        {".fc-2-1.part", "entry three"},  {".fc-3-0.part", "entry four"}, {".fc-hold-0/x", "entry five"},
        {"b", std::string(1 << 20, 'B')},
    };
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(destination);
        fs::create_directories(destination);
        WriteFile(destination / "manifest.json", "the installed manifest");
        WriteFile(destination / "manifest.sig", "the installed signature");
        Signed(files).WriteTo(package);

        EXPECT_EQ(Unpack(), FC_OK) << "round " << round;

        std::map<std::string, std::string> expected = {{".fc-hold-0", "<folder>"},
                                                       {"manifest.json", ManifestOf(files)},
                                                       {"manifest.sig", Sign(ManifestOf(files))}};
        for (const auto& [name, data] : files) expected[name] = data;
        const auto written = FolderTree(destination);
        EXPECT_EQ(written.size(), expected.size()) << "round " << round;
        for (const auto& [name, data] : expected) {
            EXPECT_TRUE(written.count(name) == 1 && written.at(name) == data)
                << "round " << round << ": " << name;
        }
    }
}

TEST_F(SignedUnpackTest, TheLimitsHoldForSignedPackagesToo) {
    const Files files = {{"a", "12345"}, {"b", "12345"}};
    struct Case {
        const char* what;
        uint64_t maxEntries;
        uint64_t maxTotalBytes;
        int code;
    };
    // Four entries: the two files, the manifest and its signature; the bytes count all four.
    const uint64_t total = ManifestOf(files).size() + 64 + 10;
    // Both limits are inclusive: exactly four entries and exactly the total are accepted, and one
    // less of either is refused with its own code.
    const Case cases[] = {
        {"at the limits", 4, total, FC_OK},
        {"one entry too many", 3, total, FC_ERR_TOO_MANY_ENTRIES},
        {"one byte too many", 4, total - 1, FC_ERR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        fs::remove_all(destination);
        fs::create_directory(destination);
        Signed(files).WriteTo(package);
        EXPECT_EQ(withLimits_(package.c_str(), destination.c_str(), publicKey.c_str(), c.maxEntries,
                              c.maxTotalBytes),
                  c.code)
            << c.what;
        // Checks both directions at once: a refused package leaves the destination empty, and an
        // accepted one does not.
        EXPECT_EQ(fs::is_empty(destination), c.code != FC_OK) << c.what;
    }
}

// The same kind of package that the signed entry refuses with FC_ERR_NO_MANIFEST is accepted here.
TEST_F(SignedUnpackTest, ThePlainEntryStillUnpacksPackagesWithoutASignature) {
    TestPackage().File("Update.ver", "1.0.0,1002").File("Data/x.bin", "x").WriteTo(package);
    EXPECT_EQ(plain_(package.c_str(), destination.c_str()), FC_OK);
    const std::map<std::string, std::string> expected = {
        {"Update.ver", "1.0.0,1002"}, {"Data", "<folder>"}, {"Data/x.bin", "x"}};
    // The package has no entry for Data, so the folder must come from the path of Data/x.bin.
    EXPECT_EQ(FolderTree(destination), expected);
}

}  // namespace
