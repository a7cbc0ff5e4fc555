// The fault suite's own checker, on version folders laid out by hand: a folder of two applied
// packages that verifies, and one change each that makes it mixed or unverified.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/faults/VersionFolderCheck.h"
#include "tools/Ed25519Signer.h"

namespace {

namespace fs = std::filesystem;
using Faults::FolderState;
using Faults::VersionFolderCheck;
using Kind = FolderState::Kind;

// One file of a made-up package; Keep derives the size and hash in the manifest from data.
struct FileData {
    std::string name;
    std::string data;
};

// The cases change the folder through the fixture, so its helpers are public.
class VersionFolderCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        // The process id and the test's name keep tests that run in parallel processes out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("version-folder-check-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the parent folders as needed and replaces an existing file, so a case can both add
    // files and overwrite those already laid out.
    void Write(const std::string& name, const std::string& data) const {
        const fs::path file = root_ / "Version" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    }

    // Keeps the manifest of a package of `files` for `version`, signed with the test's key.
    void Keep(int version, const std::vector<FileData>& files) const {
        // The JSON is put together by hand without escaping, so names must hold no quotes or
        // backslashes. Nothing is written under the listed names here, which lets a test make the
        // manifest and the folder disagree.
        std::string text = "{\"resourceVersion\":" + std::to_string(version) + ",\"files\":[";
        for (size_t i = 0; i < files.size(); ++i) {
            text += std::string(i > 0 ? "," : "") + "{\"name\":\"" + files[i].name +
                    "\",\"size\":" + std::to_string(files[i].data.size()) + ",\"sha256\":\"" +
                    VersionFolderCheck::Sha256Hex(files[i].data) + "\"}";
        }
        text += "]}";
        // The signature covers the exact bytes written to the .json file; formatting the text
        // again after signing would break it.
        const std::vector<uint8_t> signature =
            key_.Sign({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        Write("_manifests/" + std::to_string(version) + ".json", text);
        Write("_manifests/" + std::to_string(version) + ".sig",
              std::string(signature.begin(), signature.end()));
    }

    // 1001 brought the module and the art; 1002 a new module and a new Update.ver.
    void LayOutTwoVersions() const {
        // The folder holds the files as 1002 leaves them. art.bin is listed by 1001 alone and so
        // must still be accepted from the older manifest, while "module 2" is the superseded
        // content that the mixed case puts back.
        Keep(1001, {{"Update.ver", "1.0.0,1001"}, {"android/clr/eg1.bin", "module 2"}, {"art.bin", "art"}});
        Keep(1002, {{"Update.ver", "1.0.0,1002"}, {"android/clr/eg1.bin", "module 1"}});
        Write("Update.ver", "1.0.0,1002");
        Write("android/clr/eg1.bin", "module 1");
        Write("art.bin", "art");
    }

    // The app version here must match the start of the Update.ver texts above, or each layout
    // would end as Mixed.
    FolderState Check() const { return VersionFolderCheck(key_.PublicKey(), "1.0.0").Check(root_); }

    fs::path root_;
    // A fresh key pair for each test object: it signs in Keep, and its public half is what Check
    // verifies with.
    Tools::Ed25519Signer key_ = Tools::Ed25519Signer::Generate();
};

// Without a Version folder the kind stays None whether or not the leftovers exist; they are
// reported through their flags alone.
TEST_F(VersionFolderCheckTest, NoFolderIsNoneAndLeftoversAreNamed) {
    EXPECT_EQ(Check().kind, Kind::None);
    EXPECT_FALSE(Check().stagingLeft);
    fs::create_directories(root_ / "Version.staging");
    fs::create_directories(root_ / "Update");
    const FolderState state = Check();
    EXPECT_EQ(state.kind, Kind::None);
    EXPECT_TRUE(state.stagingLeft);
    EXPECT_TRUE(state.downloadLeft);
}

// The module's hash must be the one from 1002, which shows that the newest manifest listing a file
// wins.
TEST_F(VersionFolderCheckTest, AFolderOfTwoAppliedPackagesVerifiesWithTheNewerModule) {
    LayOutTwoVersions();
    const FolderState state = Check();
    EXPECT_EQ(state.kind, Kind::Verified) << state.problem;
    EXPECT_EQ(state.version, 1002);
    EXPECT_EQ(state.moduleSha256, VersionFolderCheck::Sha256Hex("module 1"));
}

// Each case makes one change to a good folder and expects the exact problem text as well as the
// kind, so a folder refused for another reason than the intended one fails the test. Rewording a
// problem in the checker means changing it here too.
TEST_F(VersionFolderCheckTest, EachChangeNamesItsState) {
    const struct {
        const char* what;
        std::function<void(const VersionFolderCheckTest&)> change;
        Kind kind;
        std::string problem;
    } cases[] = {
        {"a listed file missing", [](auto& t) { fs::remove(t.root_ / "Version/art.bin"); }, Kind::Mixed,
         "missing: art.bin"},
        {"the module of the older version", [](auto& t) { t.Write("android/clr/eg1.bin", "module 2"); },
         Kind::Mixed, "an older version of android/clr/eg1.bin"},
        {"Update.ver of the older version", [](auto& t) { t.Write("Update.ver", "1.0.0,1001"); }, Kind::Mixed,
         "Update.ver names 1001, the newest manifest 1002"},
        {"no Update.ver", [](auto& t) { fs::remove(t.root_ / "Version/Update.ver"); }, Kind::Mixed,
         "no readable Update.ver"},
        {"the newer manifest gone",
         [](auto& t) {
             // Both files have to go: a signature left without its manifest is Unverified and
             // would be reported before the version numbers are compared.
             fs::remove(t.root_ / "Version/_manifests/1002.json");
             fs::remove(t.root_ / "Version/_manifests/1002.sig");
         },
         Kind::Mixed, "Update.ver names 1002, the newest manifest 1001"},
        {"a manifest that does not verify",
         [](auto& t) { t.Write("_manifests/1001.sig", std::string(64, 'x')); }, Kind::Unverified,
         "manifest does not verify: 1001.json"},
        {"an unlisted file", [](auto& t) { t.Write("android/res/extra.bin", "x"); }, Kind::Unverified,
         "unlisted file: android/res/extra.bin"},
        {"content no manifest lists", [](auto& t) { t.Write("art.bin", "ART"); }, Kind::Unverified,
         "content no manifest lists: art.bin"},
        {"the package's manifest left at the top", [](auto& t) { t.Write("manifest.json", "{}"); },
         Kind::Unverified, "unlisted file: manifest.json"},
        {"a link in a file's place",
         [](auto& t) {
             // The checker does not follow links, so neither the target's content nor its
             // existence matters.
             fs::remove(t.root_ / "Version/art.bin");
             fs::create_symlink("/etc/hostname", t.root_ / "Version/art.bin");
         },
         Kind::Unverified, "not a plain file: art.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid out anew for each case, so that one change cannot add to the next.
        fs::remove_all(root_ / "Version");
        LayOutTwoVersions();
        c.change(*this);
        const FolderState state = Check();
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.problem, c.problem);
        // Expected even where the module itself is intact, as with the missing art.bin: the hash
        // is reported for a verified folder only.
        EXPECT_EQ(state.moduleSha256, "");
    }
}

}  // namespace
