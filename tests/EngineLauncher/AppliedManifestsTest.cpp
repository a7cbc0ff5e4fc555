// The kept manifests of applied update packages and the check of a file against them: which
// manifest decides, which ones are skipped, and what a missing key means.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/AppliedManifests.h"
#include "Platform/Crypto/Sha256.h"
#include "tests/support/EngineTestBase.h"
#include "tools/Ed25519Signer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Verdict = AppliedManifests::Verdict;

constexpr char kName[] = "android/clr/eg1.bin";

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Creates missing parent folders, so a row can write into the kept folder right after it was
// removed. The temporary stream closes at the end of the statement, so the bytes are written out
// before the next call reads them.
void WriteFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

class AppliedManifestsTest : public TestSupport::EngineTestBase {
public:
    // The table rows arrange the kept manifests through these.
    AppliedManifestsTest() {
        // The process id and the test name keep tests that run in parallel out of each other's
        // folder. The test info is available here because gtest builds the fixture once the test
        // has become current.
        folder = fs::temp_directory_path() / ("applied-manifests-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~AppliedManifestsTest() override { fs::remove_all(folder); }

    static std::string Manifest(int64_t version, const std::vector<std::pair<std::string, Bytes>>& files) {
        nlohmann::json listed = nlohmann::json::array();
        for (const auto& [name, bytes] : files) {
            listed.push_back(
                {{"name", name}, {"size", bytes.size()}, {"sha256", Crypto::Sha256::Hex(bytes)}});
        }
        return nlohmann::json{{"resourceVersion", version}, {"files", listed}}.dump();
    }
    std::string Signature(const std::string& manifest) const {
        const Bytes signature = signer.Sign(Of(manifest));
        return std::string(signature.begin(), signature.end());
    }
    // Keeps a manifest under the layout's name `stem` with its signature (or `signature`).
    void Keep(const std::string& stem, const std::string& manifest,
              std::optional<std::string> signature = {}) const {
        WriteFile(folder / AppliedManifests::kFolder / (stem + ".json"), manifest);
        WriteFile(folder / AppliedManifests::kFolder / (stem + ".sig"),
                  signature ? *signature : Signature(manifest));
    }
    Verdict Check(const Bytes& bytes) const {
        return AppliedManifests::Check(folder, kName, bytes, LauncherSettings::DecodePackageKey(signer.PublicKeyBase64()));
    }

    fs::path folder;
    Tools::Ed25519Signer signer = Tools::Ed25519Signer::Generate();
};

// Both texts are 14 bytes long, so a size comparison cannot tell them apart and the hash has to.
const Bytes kOld = Of("module of 1002");
const Bytes kNew = Of("module of 1004");

TEST_F(AppliedManifestsTest, TheNewestVerifiedManifestThatListsTheFileDecides) {
    struct Case {
        const char* what;
        std::function<void(AppliedManifestsTest&)> arrange;
        Bytes bytes;
        Verdict verdict;
    };
    const std::vector<Case> cases = {
        {"nothing kept", [](AppliedManifestsTest&) {}, kNew, Verdict::NotListed},
        {"one manifest, matching",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
         },
         kNew, Verdict::Verified},
        {"one manifest, other bytes of the same size",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
         },
         kOld, Verdict::Mismatch},
        {"one manifest, a byte more",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
         },
         Of("module of 10044"), Verdict::Mismatch},
        {"the newer lists it with other bytes: the older does not help",
         [](AppliedManifestsTest& t) {
             t.Keep("1002", Manifest(1002, {{kName, kOld}}));
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
         },
         kOld, Verdict::Mismatch},
        {"the newer does not list it: the older vouches",
         [](AppliedManifestsTest& t) {
             t.Keep("1002", Manifest(1002, {{kName, kOld}}));
             t.Keep("1004", Manifest(1004, {{"android/clr/tp1.bin", kNew}}));
         },
         kOld, Verdict::Verified},
        {"ten sorts above nine as a number",
         [](AppliedManifestsTest& t) {
             t.Keep("9", Manifest(9, {{kName, kOld}}));
             t.Keep("10", Manifest(10, {{kName, kNew}}));
         },
         kNew, Verdict::Verified},
        {"the newer's signature is broken: the older one decides",
         [](AppliedManifestsTest& t) {
             t.Keep("1002", Manifest(1002, {{kName, kOld}}));
             const std::string forged = Manifest(1004, {{kName, kNew}});
             std::string signature = t.Signature(forged);
             signature[0] = static_cast<char>(signature[0] ^ 0x01);
             t.Keep("1004", forged, signature);
         },
         kNew, Verdict::Mismatch},
        {"the only manifest's signature is broken",
         [](AppliedManifestsTest& t) {
             const std::string forged = Manifest(1004, {{kName, kNew}});
             t.Keep("1004", forged, t.Signature(Manifest(1004, {{kName, kOld}})));
         },
         kNew, Verdict::NotListed},
        {"a manifest without its signature is skipped",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
             fs::remove(t.folder / AppliedManifests::kFolder / "1004.sig");
         },
         kNew, Verdict::NotListed},
        {"an older manifest renamed to pass for a newer one is skipped",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", Manifest(1004, {{kName, kNew}}));
             t.Keep("1009", Manifest(1002, {{kName, kOld}}));
         },
         kOld, Verdict::Mismatch},
        {"a name that is not the layout's spelling is skipped",
         [](AppliedManifestsTest& t) {
             t.Keep("01004", Manifest(1004, {{kName, kNew}}));
         },
         kNew, Verdict::NotListed},
        {"a signed manifest that does not parse is skipped",
         [](AppliedManifestsTest& t) {
             t.Keep("1002", Manifest(1002, {{kName, kOld}}));
             t.Keep("1004", std::string(600, '[') + std::string(600, ']'));
         },
         kOld, Verdict::Verified},
        // The unpack's own reader refuses such a manifest whole, as it refused the package.
        {"a listing without a hash vouches for nothing",
         [](AppliedManifestsTest& t) {
             t.Keep("1004", nlohmann::json{{"resourceVersion", 1004},
                                           {"files", {{{"name", kName}, {"size", kNew.size()}}}}}
                                .dump());
         },
         kNew, Verdict::NotListed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / AppliedManifests::kFolder);
        c.arrange(*this);
        EXPECT_EQ(Check(c.bytes), c.verdict);
    }
}

TEST_F(AppliedManifestsTest, AKeptManifestThatIsALinkIsSkipped) {
    const std::string manifest = Manifest(1004, {{kName, kNew}});
    WriteFile(folder / "elsewhere.json", manifest);
    // Writing the signature also creates the kept folder, which create_symlink would not do.
    // Content and signature are both valid, so the link alone is what gets the manifest skipped.
    WriteFile(folder / AppliedManifests::kFolder / "1004.sig", Signature(manifest));
    fs::create_symlink(folder / "elsewhere.json", folder / AppliedManifests::kFolder / "1004.json");
    EXPECT_EQ(Check(kNew), Verdict::NotListed);
}

TEST_F(AppliedManifestsTest, WithoutAUsableKeyNothingVerifies) {
    Keep("1004", Manifest(1004, {{kName, kNew}}));
    const Tools::Ed25519Signer other = Tools::Ed25519Signer::Generate();
    struct Case {
        const char* what;
        std::string key;
        Verdict verdict;
    };
    const std::vector<Case> cases = {
        {"empty", "", Verdict::NoKey},
        {"not base64", "not*base64!", Verdict::NoKey},
        {"16 bytes", "AAECAwQFBgcICQoLDA0ODw==", Verdict::NoKey},
        {"another package key", other.PublicKeyBase64(), Verdict::NotListed},
        {"the package key", signer.PublicKeyBase64(), Verdict::Verified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppliedManifests::Check(folder, kName, kNew, LauncherSettings::DecodePackageKey(c.key)), c.verdict);
    }
}

TEST_F(AppliedManifestsTest, APackageKeptThenCheckedVouchesForItsFiles) {
    const std::string manifest = Manifest(1004, {{kName, kNew}});
    WriteFile(folder / AppliedManifests::kPackageManifest, manifest);
    WriteFile(folder / AppliedManifests::kPackageSignature, Signature(manifest));
    std::string problem;
    // Keep takes the manifest and its signature from their package places in the folder and files
    // them under the version in the manifest, here 1004. The checks below need both, since a
    // manifest without its signature is skipped.
    ASSERT_TRUE(AppliedManifests::Keep(folder, &problem)) << problem;
    EXPECT_FALSE(fs::exists(folder / AppliedManifests::kPackageManifest));
    EXPECT_TRUE(fs::exists(folder / AppliedManifests::kFolder / "1004.json"));
    EXPECT_EQ(Check(kNew), Verdict::Verified);
    EXPECT_EQ(Check(kOld), Verdict::Mismatch);
}

}  // namespace
