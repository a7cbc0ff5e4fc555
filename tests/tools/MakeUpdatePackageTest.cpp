#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/Ed25519.h"
#include "Platform/Crypto/Sha256.h"
#include "Platform/Unpack/TOOLUnCompress.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::map<std::string, std::string> ReadPackage(const fs::path& file) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        std::string data(stat.size, '\0');
        zip_file_t* in = zip_fopen_index(archive, i, 0);
        if (in != nullptr &&
            zip_fread(in, data.data(), data.size()) == static_cast<zip_int64_t>(data.size())) {
            entries[stat.name] = data;
        }
        if (in != nullptr) zip_fclose(in);
    }
    zip_discard(archive);
    return entries;
}

// Runs the packaging program; its standard error lands in `errors`.
class MakeUpdatePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("make-package-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    int Run(const std::string& arguments) {
        const std::string command = std::string(LAUNCHER_TEST_PACKAGE_TOOL) + " " + arguments + " >" +
                                    (root / "out.txt").string() + " 2>" + (root / "err.txt").string();
        const int status = std::system(command.c_str());
        errors = ReadFile(root / "err.txt");
        output = ReadFile(root / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    fs::path root;
    std::string errors;
    std::string output;
};

TEST_F(MakeUpdatePackageTest, APackageCarriesASignedManifestOfItsFilesAndUnpacksWithTheLibrary) {
    ASSERT_EQ(Run("keygen " + Quoted(root / "package.key") + " " + Quoted(root / "package.pub")), 0)
        << errors;
    EXPECT_EQ(fs::status(root / "package.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string publicText = ReadFile(root / "package.pub");
    EXPECT_EQ(output, publicText);
    const auto publicKey = Crypto::Base64::Decode(publicText);
    ASSERT_TRUE(publicKey.has_value());
    ASSERT_EQ(publicKey->size(), 32u);

    WriteFile(root / "content" / "Update.ver", "1.0.0,1002");
    WriteFile(root / "content" / "Data" / "eg1.bin", std::string("\0game\xff", 6));
    WriteFile(root / "extra.txt", "extra \"quoted\"");
    ASSERT_EQ(Run("pack " + Quoted(root / "package.key") + " 1002 " + Quoted(root / "res.zip") + " " +
                  Quoted(root / "content") + " 'Data/x\"y.txt=" + (root / "extra.txt").string() + "'"),
              0)
        << errors;

    const auto entries = ReadPackage(root / "res.zip");
    ASSERT_EQ(entries.size(), 5u);
    const std::string& manifestText = entries.at("manifest.json");
    const std::string& signature = entries.at("manifest.sig");
    EXPECT_TRUE(
        Crypto::Ed25519::Verify(*publicKey, Crypto::AsBytes(manifestText), Crypto::AsBytes(signature)));
    std::string tampered = manifestText;
    tampered[tampered.find("1002")] = '2';
    EXPECT_FALSE(Crypto::Ed25519::Verify(*publicKey, Crypto::AsBytes(tampered), Crypto::AsBytes(signature)));

    const nlohmann::json manifest = nlohmann::json::parse(manifestText);
    EXPECT_EQ(manifest.at("resourceVersion"), 1002);
    std::vector<std::string> names;
    for (const auto& file : manifest.at("files")) {
        const std::string name = file.at("name");
        names.push_back(name);
        EXPECT_EQ(file.at("size"), entries.at(name).size()) << name;
        EXPECT_EQ(file.at("sha256"), Crypto::Sha256::Hex(entries.at(name))) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Data/eg1.bin", "Data/x\"y.txt", "Update.ver"}));

    void* library = ::dlopen(LAUNCHER_TEST_UNPACK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto unCompress =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(library, "TOOLUnCompress"));
    ASSERT_NE(unCompress, nullptr);
    fs::create_directory(root / "Version");
    EXPECT_EQ(unCompress((root / "res.zip").c_str(), (root / "Version").c_str()), FC_OK);
    ::dlclose(library);
    EXPECT_EQ(ReadFile(root / "Version" / "Update.ver"), "1.0.0,1002");
    EXPECT_EQ(ReadFile(root / "Version" / "Data" / "eg1.bin"), std::string("\0game\xff", 6));
    EXPECT_EQ(ReadFile(root / "Version" / "Data" / "x\"y.txt"), "extra \"quoted\"");
    EXPECT_EQ(ReadFile(root / "Version" / "manifest.json"), manifestText);
}

TEST_F(MakeUpdatePackageTest, EachKeyPairIsNew) {
    ASSERT_EQ(Run("keygen " + Quoted(root / "a.key") + " " + Quoted(root / "a.pub")), 0) << errors;
    ASSERT_EQ(Run("keygen " + Quoted(root / "b.key") + " " + Quoted(root / "b.pub")), 0) << errors;
    EXPECT_NE(ReadFile(root / "a.pub"), ReadFile(root / "b.pub"));
    EXPECT_NE(ReadFile(root / "a.key"), ReadFile(root / "b.key"));
}

TEST_F(MakeUpdatePackageTest, KeygenKeepsAnExistingKeyPairUnlessForced) {
    ASSERT_EQ(Run("keygen " + Quoted(root / "a.key") + " " + Quoted(root / "a.pub")), 0) << errors;
    const std::string key = ReadFile(root / "a.key");
    const std::string pub = ReadFile(root / "a.pub");
    // Either file existing is enough to refuse: the pair belongs together.
    WriteFile(root / "only.pub", "kept\n");
    const struct {
        std::string arguments;
        std::string error;
    } refused[] = {
        {"keygen " + Quoted(root / "a.key") + " " + Quoted(root / "a.pub"),
         "make_update_package: " + (root / "a.key").string() +
             " exists; give --force to replace the key pair (packages signed with the old key will no "
             "longer verify)\n"},
        {"keygen " + Quoted(root / "new.key") + " " + Quoted(root / "only.pub"),
         "make_update_package: " + (root / "only.pub").string() +
             " exists; give --force to replace the key pair (packages signed with the old key will no "
             "longer verify)\n"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
        EXPECT_EQ(errors, c.error) << c.arguments;
        EXPECT_EQ(output, "") << c.arguments;
    }
    EXPECT_EQ(ReadFile(root / "a.key"), key);
    EXPECT_EQ(ReadFile(root / "a.pub"), pub);
    EXPECT_FALSE(fs::exists(root / "new.key"));
    EXPECT_EQ(ReadFile(root / "only.pub"), "kept\n");

    ASSERT_EQ(Run("keygen --force " + Quoted(root / "a.key") + " " + Quoted(root / "a.pub")), 0) << errors;
    EXPECT_NE(ReadFile(root / "a.key"), key);
    EXPECT_NE(ReadFile(root / "a.pub"), pub);
    EXPECT_EQ(output, ReadFile(root / "a.pub"));
}

TEST_F(MakeUpdatePackageTest, ThePackagesUpdateVerNamesItsVersionOrThePackIsRefused) {
    ASSERT_EQ(Run("keygen " + Quoted(root / "package.key") + " " + Quoted(root / "package.pub")), 0)
        << errors;
    const std::string key = Quoted(root / "package.key");
    const std::string out = Quoted(root / "res.zip");
    WriteFile(root / "game.bin", "game");
    WriteFile(root / "other.ver", "1.0.0,1003");
    WriteFile(root / "app.ver", "2.0.0,1002");
    WriteFile(root / "bad.ver", "1002");
    const std::string game = " 'game.bin=" + (root / "game.bin").string() + "'";
    const struct {
        std::string arguments;
        std::string error;
    } refused[] = {
        {"pack " + key + " 1002 " + out + game,
         "make_update_package: the package holds no Update.ver; give --app-version APP to write "
         "\"APP,1002\" (the launcher refuses an unpack without it)\n"},
        {"pack " + key + " 1002 " + out + game + " 'Update.ver=" + (root / "other.ver").string() + "'",
         "make_update_package: " + (root / "other.ver").string() +
             " names resource version 1003, not 1002: the launcher would refuse the unpack\n"},
        {"pack --app-version 1.0.0 " + key + " 1002 " + out + game + " 'Update.ver=" +
             (root / "app.ver").string() + "'",
         "make_update_package: " + (root / "app.ver").string() + " names app version 2.0.0, not 1.0.0\n"},
        {"pack " + key + " 1002 " + out + game + " 'Update.ver=" + (root / "bad.ver").string() + "'",
         "make_update_package: " + (root / "bad.ver").string() +
             " is not \"<app version>,<resource version>\"\n"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
        EXPECT_EQ(errors, c.error) << c.arguments;
        EXPECT_FALSE(fs::exists(root / "res.zip")) << c.arguments;
    }

    // --app-version writes the Update.ver the launcher checks after the unpack.
    ASSERT_EQ(Run("pack --app-version 1.0.0 " + key + " 1002 " + out + game), 0) << errors;
    const auto entries = ReadPackage(root / "res.zip");
    ASSERT_EQ(entries.count("Update.ver"), 1u);
    EXPECT_EQ(entries.at("Update.ver"), "1.0.0,1002");
    const nlohmann::json manifest = nlohmann::json::parse(entries.at("manifest.json"));
    std::vector<std::string> names;
    for (const auto& file : manifest.at("files")) names.push_back(file.at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"Update.ver", "game.bin"}));
}

TEST_F(MakeUpdatePackageTest, BadInputIsRefusedWithItsReasonAndNoPackage) {
    ASSERT_EQ(Run("keygen " + Quoted(root / "package.key") + " " + Quoted(root / "package.pub")), 0)
        << errors;
    WriteFile(root / "file.txt", "x");
    WriteFile(root / "not.key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    fs::create_directories(root / "linked");
    fs::create_symlink(root / "file.txt", root / "linked" / "link.txt");
    const std::string key = Quoted(root / "package.key");
    const std::string out = Quoted(root / "res.zip");
    const std::string file = (root / "file.txt").string();
    struct Case {
        std::string arguments;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"pack " + Quoted(root / "missing.key") + " 1 " + out + " 'a=" + file + "'", 1,
         "make_update_package: cannot open the private key " + (root / "missing.key").string() + "\n"},
        {"pack " + Quoted(root / "not.key") + " 1 " + out + " 'a=" + file + "'", 1,
         "make_update_package: not a PEM private key: " + (root / "not.key").string() + "\n"},
        {"pack " + key + " 12x " + out + " 'a=" + file + "'", 2,
         "make_update_package: not a resource version: 12x\n"},
        {"pack " + key + " 1 " + out + " '../a=" + file + "'", 1,
         "make_update_package: not a plain entry name: ../a\n"},
        {"pack " + key + " 1 " + out + " 'a\\b=" + file + "'", 1,
         "make_update_package: not a plain entry name: a\\b\n"},
        {"pack " + key + " 1 " + out + " '/a=" + file + "'", 1,
         "make_update_package: not a plain entry name: /a\n"},
        {"pack " + key + " 1 " + out + " 'manifest.json=" + file + "'", 1,
         "make_update_package: the package writes manifest.json itself\n"},
        {"pack " + key + " 1 " + out + " 'a=" + file + "' 'a=" + file + "'", 1,
         "make_update_package: added twice: a\n"},
        {"pack " + key + " 1 " + out + " " + Quoted(root / "linked"), 1,
         "make_update_package: not a regular file: " + (root / "linked" / "link.txt").string() + "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments;
        EXPECT_EQ(errors, c.error) << c.arguments;
        EXPECT_FALSE(fs::exists(root / "res.zip")) << c.arguments;
    }
    EXPECT_EQ(Run("sign"), 2);
    EXPECT_NE(errors.find("usage: make_update_package keygen"), std::string::npos) << errors;
}

}  // namespace
