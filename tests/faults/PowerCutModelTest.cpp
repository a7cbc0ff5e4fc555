// The power-cut model on traces written by hand: a starting folder "Version/a.txt" ("old"), a
// staging folder with a new "a.txt" ("new", its flushed bytes in the store as copy 1), and the
// flushes and renames of the swap in every order that matters. Each case names what the worst
// cut after its last call leaves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "tests/faults/PowerCutModel.h"

namespace {

namespace fs = std::filesystem;

std::string Inode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return std::to_string(status.st_ino);
}

std::optional<std::string> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CutCase {
    const char* name;
    // Model lines; R, V and A stand for the inodes of the root, "Version" and "Version/a.txt",
    // S and N for the staging folder and its new file.
    std::vector<std::string> events;
    std::optional<std::string> version;  // Version/a.txt after the cut (nullopt: absent)
    std::optional<std::string> staging;  // Version.staging/a.txt after the cut
};

const std::vector<std::string> kStage = {"= new 900001 d R Version.staging", "= tmp 900002",
                                         "= link 900002 900001 a.txt"};

std::vector<std::string> With(std::vector<std::string> events) {
    std::vector<std::string> all = kStage;
    all.insert(all.end(), events.begin(), events.end());
    return all;
}

const CutCase kCases[] = {
    {"NothingFlushedLeavesTheStart", With({"= rename R Version.staging R Version 2"}), "old", std::nullopt},
    {"SyncfsBeforeTheExchangeKeepsTheStagingFolder",
     With({"= syncfs", "= synced 900002 1", "= synced A 0", "= rename R Version.staging R Version 2"}), "old",
     "new"},
    {"TheParentFlushAfterTheExchangeMakesItDurable",
     With({"= syncfs", "= synced 900002 1", "= rename R Version.staging R Version 2", "= fsync R d 0"}), "new",
     "old"},
    {"AnUnflushedFileReadsEmpty", With({"= fsync 900001 d 0", "= fsync R d 0"}), "old", ""},
    {"AFileFlushDoesNotMakeItsNameDurable", With({"= fsync 900002 f 1"}), "old", std::nullopt},
    {"AnUnflushedRemovalIsUndone", {"= unlink V a.txt"}, "old", std::nullopt},
    {"AFlushedRemovalHolds", {"= unlink V a.txt", "= fsync V d 0"}, std::nullopt, std::nullopt},
    {"NosyncFlushesNothing", With({"= nosync sync_file_range", "= rename R Version.staging R Version 2"}), "old",
     std::nullopt},
};

class PowerCutModelTest : public ::testing::TestWithParam<CutCase> {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("power-cut-model-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data" / "Version");
        std::ofstream(root_ / "data" / "Version" / "a.txt", std::ios::binary) << "old";
        fs::create_directories(root_ / "store");
        std::ofstream(root_ / "store" / "1", std::ios::binary) << "new";
        Faults::PowerCutModel::TakeSnapshot(root_ / "data", root_ / "snapshot");
    }
    void TearDown() override { fs::remove_all(root_); }

    // One counted call per model line, the names replaced by the inodes.
    std::string Trace(const std::vector<std::string>& events) const {
        const std::map<std::string, std::string> names = {{"R", Inode(root_ / "data")},
                                                          {"V", Inode(root_ / "data" / "Version")},
                                                          {"A", Inode(root_ / "data" / "Version" / "a.txt")}};
        std::string trace;
        int n = 0;
        for (const std::string& event : events) {
            trace += "swap " + std::to_string(++n) + " call " + (root_ / "data").string() + "\n";
            std::istringstream words(event);
            std::string line;
            for (std::string word; words >> word;) {
                auto it = names.find(word);
                line += (line.empty() ? "" : " ") + (it == names.end() ? word : it->second);
            }
            trace += line + "\n";
        }
        return trace;
    }

    fs::path root_;
};

TEST_P(PowerCutModelTest, BuildsTheWorstCut) {
    const CutCase& cut = GetParam();
    const Faults::PowerCutModel model(root_ / "snapshot", root_ / "store", Trace(cut.events));
    ASSERT_EQ(model.Calls().size(), cut.events.size());
    EXPECT_EQ(model.Build(model.Calls().size(), root_ / "cut"), "");
    EXPECT_EQ(Read(root_ / "cut" / "Version" / "a.txt"), cut.version);
    EXPECT_EQ(Read(root_ / "cut" / "Version.staging" / "a.txt"), cut.staging);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerCutModelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(PowerCutModelLines, PlacesACutAfterAnOutputLine) {
    const fs::path root = fs::temp_directory_path() / ("power-cut-lines-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    Faults::PowerCutModel::TakeSnapshot(root / "data", root / "snapshot");
    const std::string trace = "swap 1 rename /x\n! out hand-over: resVersion=1001\nother 1 write /x\n"
                              "! out game: edition=2\nother 2 write /x\n";
    const Faults::PowerCutModel model(root / "snapshot", root / "store", trace);
    EXPECT_EQ(model.CallsBeforeLine("game: edition="), 2u);
    EXPECT_EQ(model.CallsBeforeLine("never printed"), std::string::npos);
    EXPECT_EQ(model.LabelOf(2), "other");
    fs::remove_all(root);
}

}  // namespace
