// Files of the core: the atomic save of the Result box (with failures injected at each
// system call and a real file-size limit), reading a box file, and its line ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "box_file.h"
#include "calc_error.h"
#include "result_file.h"

namespace fs = std::filesystem;

namespace {

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quillmark-save-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = dir_ / "result.txt";
        std::ofstream(target_, std::ios::binary) << kOld;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The message of the CalcError the save throws, or "" when it succeeds.
    std::string Save(const Lines& lines, const SaveCalls& calls) {
        try {
            SaveLines(lines, target_.string(), calls);
        } catch (const CalcError& e) {
            return e.message();
        }
        return "";
    }

    // Runs `body` in a child process (for limits and users the test itself keeps): 0 when
    // it returned true, 1 when false, -1 when the child did not end normally.
    static int InChild(const std::function<bool()>& body) {
        const pid_t child = ::fork();
        if (child < 0) return -1;
        if (child == 0) ::_exit(body() ? 0 : 1);
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    static constexpr const char* kOld = "the old text\r\n";
    const Lines lines_{"A=", "          1", ""};
    fs::path dir_, target_;
};

// Injected failures: each system call in turn fails as a full disk or a broken device would.
// The old file must be whole, the temporary gone, and the reason named.
int g_write_calls = 0;

ssize_t WriteFull(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// One byte goes through, then the disk is full: the old file must not hold a partial text.
ssize_t WriteOneByteThenFull(int fd, const void* data, std::size_t) {
    if (g_write_calls++ == 0) return ::write(fd, data, 1);
    errno = ENOSPC;
    return -1;
}
int FsyncFails(int) {
    errno = EIO;
    return -1;
}
int RenameFails(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

struct InjectedCase {
    const char* name;
    SaveCalls calls;
    const char* reason;
};

class SaveFailure : public SaveTest, public ::testing::WithParamInterface<InjectedCase> {};

TEST_P(SaveFailure, KeepsTheOldFileAndRemovesTheTemporary) {
    g_write_calls = 0;
    const std::string message = Save(lines_, GetParam().calls);
    EXPECT_EQ(message, "Cannot create file \"" + target_.string() + "\". " + GetParam().reason);
    EXPECT_EQ(Read(target_), kOld);
    EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Injected, SaveFailure,
    ::testing::Values(
        InjectedCase{"DiskFull", {&WriteFull, &::fsync, &::rename}, "No space left on device"},
        InjectedCase{"DiskFullPartWay",
                     {&WriteOneByteThenFull, &::fsync, &::rename},
                     "No space left on device"},
        InjectedCase{"FlushFails", {&::write, &FsyncFails, &::rename}, "Input/output error"},
        InjectedCase{
            "RenameFails", {&::write, &::fsync, &RenameFails}, "Invalid cross-device link"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, ReplacesTheTextWhole) {
    EXPECT_EQ(Save(lines_, SystemSaveCalls()), "");
    EXPECT_EQ(Read(target_), "A=\r\n          1\r\n\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
    EXPECT_EQ(Save({}, SystemSaveCalls()), "");
    EXPECT_EQ(Read(target_), "");
}

TEST_F(SaveTest, FolderThatIsGone) {
    target_ = dir_ / "gone" / "result.txt";
    EXPECT_EQ(Save(lines_, SystemSaveCalls()),
              "Cannot create file \"" + target_.string() + "\". No such file or directory");
}

// A real file-size limit (RLIMIT_FSIZE) in a child process, SIGXFSZ ignored, so the limit
// shows as the EFBIG error of a write.
TEST_F(SaveTest, FileSizeLimit) {
    const Lines big(2000, std::string(60, '7'));
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return Save(big, SystemSaveCalls()) ==
               "Cannot create file \"" + target_.string() + "\". File too large";
    });
    EXPECT_EQ(status, 0) << "the save did not fail with \"File too large\"";
    EXPECT_EQ(Read(target_), kOld);
    EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

// A file its owner made read-only is not replaced, although the folder would let a rename
// through.  The save runs in a child process as an unprivileged user, which root is not.
TEST_F(SaveTest, ReadOnlyFileIsRefused) {
    fs::permissions(target_,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_, fs::perms::all);
    const int status = InChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        return Save(lines_, SystemSaveCalls()) ==
               "Cannot create file \"" + target_.string() + "\". Permission denied";
    });
    if (status == 77) GTEST_SKIP() << "this system lets root take no other user's identity";
    EXPECT_EQ(status, 0) << "the read-only file was not refused with its reason";
    EXPECT_EQ(Read(target_), kOld);
    EXPECT_EQ(Names(), std::vector<std::string>{"result.txt"});
}

// ---- reading ----

int g_read_calls = 0;

// The first read delivers a few bytes, the next fails as a bad disk sector would.
ssize_t ReadThenFail(int, void* buffer, std::size_t count) {
    if (g_read_calls++ == 0 && count >= 4) {
        std::memcpy(buffer, "1 2\n", 4);
        return 4;
    }
    errno = EIO;
    return -1;
}

// Reads `text` back in pieces of at most 3 bytes, with a signal interruption between.
ssize_t ReadInPieces(int fd, void* buffer, std::size_t count) {
    if (g_read_calls++ % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buffer, std::min<std::size_t>(count, 3));
}

TEST(ReadTextFile, ReadErrorPartWayIsAnError) {
    g_read_calls = 0;
    try {
        ReadTextFile("/dev/null", &ReadThenFail);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EIO);
    }
}

TEST(ReadTextFile, FolderAndMissingFile) {
    for (const auto& [path, err] : {std::pair{"/", EISDIR}, {"/nonexistent/box", ENOENT}}) {
        try {
            ReadTextFile(path);
            ADD_FAILURE() << path;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), err) << path;
        }
    }
}

TEST(ReadTextFile, ShortReadsAndInterruptionsLoseNothing) {
    const fs::path p = fs::temp_directory_path() / ("quillmark-read-" + std::to_string(::getpid()));
    std::string text;
    for (int i = 0; i < 5000; ++i) text += std::to_string(i) + (i % 7 ? " " : "\r\n");
    std::ofstream(p, std::ios::binary) << text;
    g_read_calls = 0;
    EXPECT_EQ(ReadTextFile(p.string(), &ReadInPieces), text);
    EXPECT_EQ(ReadTextFile(p.string()), text);
    fs::remove(p);
}

TEST(SplitFileLines, AnyLineEnd) {
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"1 2", {"1 2"}},
        {"1 2\n3 4\n", {"1 2", "3 4"}},
        {"1 2\r\n3 4\r\n", {"1 2", "3 4"}},
        {"1 2\r3 4\r", {"1 2", "3 4"}},
        {"1\r\r2", {"1", "", "2"}},
        {"1\n\r2", {"1", "", "2"}},
        {"1\r\n\r\n2", {"1", "", "2"}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {"a\tb\r", {"a\tb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitFileLines(c.text), c.lines) << c.text;
}

}  // namespace
