// The persistent-data folder's lock: one holder at a time, the holder's process id for the
// next host's line, nothing in the lock file's place followed or harmed, and no started process
// keeping the lock.

#include "Host/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Host::DataFolderLock;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DataFolderLockTest : public ::testing::Test {
protected:
    DataFolderLockTest() {
        root = fs::temp_directory_path() /
               ("data-folder-lock-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "data");
        data = root / "data";
        lockFile = data / DataFolderLock::kFileName;
    }
    ~DataFolderLockTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    fs::path data;
    fs::path lockFile;
};

TEST_F(DataFolderLockTest, OneHolderAtATimeAndTheOthersLearnItsProcessId) {
    DataFolderLock::Attempt first = DataFolderLock::Take(data);
    ASSERT_NE(first.lock, nullptr) << first.problem;
    EXPECT_FALSE(first.held);
    EXPECT_EQ(first.problem, "");
    EXPECT_EQ(ReadText(lockFile), std::to_string(::getpid()) + "\n");

    // A second open of the file is a lock of its own, refused while the first stands.
    DataFolderLock::Attempt second = DataFolderLock::Take(data);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_TRUE(second.held);
    EXPECT_EQ(second.holderPid, ::getpid());
    EXPECT_EQ(second.problem, "");

    // Let go: the file stays, emptied, and the next host takes it.
    first.lock.reset();
    EXPECT_EQ(ReadText(lockFile), "");
    DataFolderLock::Attempt third = DataFolderLock::Take(data);
    ASSERT_NE(third.lock, nullptr) << third.problem;
    EXPECT_EQ(ReadText(lockFile), std::to_string(::getpid()) + "\n");
}

TEST_F(DataFolderLockTest, AFileLeftByAKilledHolderIsTakenOver) {
    // The kernel let go of the dead holder's lock; only its words remain.
    for (const char* left : {"999999\n", "", "not a number"}) {
        SCOPED_TRACE(left);
        std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << left;
        DataFolderLock::Attempt attempt = DataFolderLock::Take(data);
        ASSERT_NE(attempt.lock, nullptr) << attempt.problem;
        EXPECT_EQ(ReadText(lockFile), std::to_string(::getpid()) + "\n");
    }
}

TEST_F(DataFolderLockTest, AHolderIdThatIsNotOneReadsAsUnknown) {
    const struct {
        const char* written;
        pid_t read;
    } rows[] = {
        {"4242\n", 4242}, {"4242", 4242},   {"", 0},   {"abc\n", 0},
        {"42x\n", 0},     {"-5\n", 0},      {"0\n", 0}, {"4242\n\n", 0},
        {"99999999999999999999\n", 0}, {"0042\n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written);
        // The holder here is the test itself, on an open of its own.
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const std::string text = row.written;
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        DataFolderLock::Attempt attempt = DataFolderLock::Take(data);
        EXPECT_EQ(attempt.lock, nullptr);
        EXPECT_TRUE(attempt.held);
        EXPECT_EQ(attempt.holderPid, row.read);
        // The one who was refused wrote nothing.
        EXPECT_EQ(ReadText(lockFile), text);
        ::close(fd);
    }
}

TEST_F(DataFolderLockTest, NothingInTheLockFilesPlaceIsFollowedOrChanged) {
    const fs::path outside = root / "outside.txt";
    const struct {
        const char* what;
        std::function<void()> plant;
        std::string problem;
    } rows[] = {
        {"a link to a file outside",
         [&] {
             std::ofstream(outside, std::ios::binary) << "keep";
             fs::create_symlink(outside, lockFile);
         },
         ".launcher.lock is a link"},
        {"a link to nothing", [&] { fs::create_symlink(root / "absent", lockFile); }, ".launcher.lock is a link"},
        {"a second name of a file outside",
         [&] {
             std::ofstream(outside, std::ios::binary) << "keep";
             fs::create_hard_link(outside, lockFile);
         },
         ".launcher.lock is not a plain file of its own"},
        {"a folder", [&] { fs::create_directory(lockFile); }, ".launcher.lock: Is a directory"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); },
         ".launcher.lock is not a plain file of its own"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(lockFile);
        fs::remove(outside);
        row.plant();
        DataFolderLock::Attempt attempt = DataFolderLock::Take(data);
        EXPECT_EQ(attempt.lock, nullptr);
        EXPECT_FALSE(attempt.held);
        EXPECT_EQ(attempt.problem, row.problem);
        EXPECT_FALSE(fs::exists(root / "absent"));
        if (fs::exists(outside)) {
            EXPECT_EQ(ReadText(outside), "keep");
        }
    }
}

TEST_F(DataFolderLockTest, AMissingFolderIsAProblemNotAHolder) {
    DataFolderLock::Attempt attempt = DataFolderLock::Take(root / "absent");
    EXPECT_EQ(attempt.lock, nullptr);
    EXPECT_FALSE(attempt.held);
    EXPECT_EQ(attempt.problem, ".launcher.lock: No such file or directory");
}

TEST_F(DataFolderLockTest, AProcessTheHolderStartsDoesNotKeepTheLock) {
    DataFolderLock::Attempt attempt = DataFolderLock::Take(data);
    ASSERT_NE(attempt.lock, nullptr) << attempt.problem;
    // A child that lives until the test closes its input: an inherited lock would live as long.
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    char cat[] = "/bin/cat";
    char* argv[] = {cat, nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, cat, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0);

    attempt.lock.reset();
    DataFolderLock::Attempt next = DataFolderLock::Take(data);
    EXPECT_NE(next.lock, nullptr) << "held: " << next.held << " by " << next.holderPid;

    ::close(input[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

}  // namespace
