// The batch tool end to end: stdout, stderr, exit codes and the bytes --save writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"

namespace fs = std::filesystem;

namespace {

// The result of one run of the tool: status is its exit status, or -1 when the shell did not end
// normally (for example when a signal killed it); out and err are the exact bytes it wrote.
struct Outcome {
    int status;
    std::string out, err;
};

// The fixture for every test here; the parameterized fixtures below derive from it, so each case
// also gets its own folder and the Run helpers.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name give each test its own folder, so two tests, or two
        // runs of the suite at once, never share input or output files; TearDown removes the
        // folder with whatever the tool left in it.
        dir_ = fs::temp_directory_path() /
               ("quillmark-cli-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // Binary mode keeps "\r\n" and lone "\r" bytes as given, which the line-ending tests
        // depend on; the temporary stream is flushed and closed at the end of the statement,
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Reads a whole file as bytes, binary so that the "\r\n" written by --save compares unchanged.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the tool with `args` (already quoted for the shell) and optional standard input.
    Outcome Run(const std::string& args, const std::string& input = "") {
        // Each call rewrites stdin.txt and out.txt in the test's folder, so consecutive Runs in
        // one test see only their own input and output; the default empty input gives the tool an
        // empty standard input.
        return RunIn("", args, Write("stdin.txt", input).string(), (dir_ / "out.txt").string());
    }
    // Runs `prefix` (shell commands, such as a ulimit) and then the tool, with standard input
    // and output redirected to the given paths; `out` holds what reached a regular file.
    Outcome RunIn(const std::string& prefix, const std::string& args, const std::string& in,
                  const std::string& out) {
        // LC_ALL=C fixes the tool's locale, so number formatting and the system's error texts
        // match the expected strings; args and paths go into the shell line unquoted, so callers
        // quote args themselves and the test folder's path must hold no spaces or shell
        // characters.
        const std::string cmd = prefix + "env LC_ALL=C " + QUILLMARK_CLI + " " + args + " <" + in +
                                " >" + out + " 2>" + (dir_ / "err.txt").string();
        // std::system returns a wait status: WIFEXITED is false when the tool died from a signal,
        // which Outcome then shows as status -1.
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                fs::is_regular_file(out) ? Read(out) : std::string(), Read(dir_ / "err.txt")};
    }
    // The names in the test's folder, other than the tool's own input and output files.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdin.txt" && name != "out.txt" && name != "err.txt")
                names.push_back(name);
        }
        // directory_iterator gives no fixed order; sorting lets a test compare the names with an
        // expected vector, for example to show that a save left no temporary file.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// The echo of box A when no --a is given: a 3 by 3 identity, each number right-aligned in a field
// of 11 characters, rows ended by "\n" and the box by a blank line.
const std::string kIdentityEcho =
    "A=\n"
    "          1          0          0\n"
    "          0          1          0\n"
    "          0          0          1\n"
    "\n";

TEST_F(Cli, EchoOfTheStartContents) {
    const Outcome o = Run("A");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, kIdentityEcho);
    EXPECT_EQ(o.err, "");
}

// a.txt ends its lines with "\r\n" and --b - reads B from standard input; both give the same
// layout as plain "\n" text.
TEST_F(Cli, BoxesFromFilesAndStandardInputWithCrLf) {
    const fs::path a = Write("a.txt", "1 2\r\n3 4\r\n");
    const Outcome o = Run("--a " + a.string() + " --b - A B", "5\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out,
              "A=\n          1          2\n          3          4\n\n"
              "B=\n          5\n\n");
}

// The 'x' cannot be read, so command A prints only its name, without "=" or values, the message
// goes to standard error with status 1, and B still runs.
TEST_F(Cli, ErrorsGoToStderrAndTheRunGoesOn) {
    const fs::path a = Write("a.txt", "1 x\n");
    const Outcome o = Run("--a " + a.string() + " A B");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out,
              "A\nB=\n          1          0          0\n          0          1          0\n"
              "          0          0          1\n\n");
    EXPECT_EQ(o.err, "'x' is not a valid floating point value.\n");
}

// With "," as the separator numbers are both read and printed with it: 1,23456 at precision 2
// prints as 1,23; precision "e" prints 1234.56 in exponent form, as " 1.235E+003".
TEST_F(Cli, PrecisionAndSeparatorOptions) {
    const fs::path a = Write("a.txt", "1,23456 -0,5\n");
    Outcome o = Run("--decimal-separator , --precision 2 --a " + a.string() + " A");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "A=\n       1,23       -0,5\n\n");
    o = Run("--precision e --a " + Write("b.txt", "1234.56\n").string() + " A");
    EXPECT_EQ(o.out, "A=\n 1.235E+003\n\n");
}

// Upper-case "E" is refused as a precision, reported with the number-reading message and status 1,
// and the earlier precision stays: 0.12345 prints as 0.123.
TEST_F(Cli, BadPrecisionIsReportedAndKeepsThePrecision) {
    const Outcome o = Run("--precision E --a " + Write("a.txt", "0.12345\n").string() + " A");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "'E' is not a valid floating point value.\n");
    EXPECT_EQ(o.out, "A=\n      0.123\n\n");
}

// With --x -1, 'A^x' on diag(2, 4) gives diag(0.5, 0.25), and the heading shows the coefficient in
// parentheses.
TEST_F(Cli, PowerCommandNamesAndCoefficient) {
    const Outcome o = Run("--x -1 --a " + Write("a.txt", "2 0\n0 4\n").string() + " 'A^x'");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "A^(-1)=\n        0.5          0\n          0       0.25\n\n");
}

// Clear empties the Result box, so the echo of A is gone and standard output starts with B's
// heading.
TEST_F(Cli, ClearEmptiesTheResultBox) {
    const Outcome o = Run("A Clear B");
    EXPECT_EQ(o.out.substr(0, 3), "B=\n");
}

// The saved text is standard output's text with each "\n" written as "\r\n"; the .rtf ending does
// not change the content.
TEST_F(Cli, SaveWritesCrLfLines) {
    const fs::path out = dir_ / "result.rtf";
    const Outcome o = Run("--save " + out.string() + " A");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(Read(out),
              "A=\r\n          1          0          0\r\n          0          1          0\r\n"
              "          0          0          1\r\n\r\n");
}

// A folder that does not exist cannot hold the file: the message quotes the path and ends with the
// system's reason, status is 1, and the result still reaches standard output.
TEST_F(Cli, SaveThatCannotCreateIsReported) {
    const fs::path out = dir_ / "missing-dir" / "result.txt";
    const Outcome o = Run("--save " + out.string() + " A");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Cannot create file \"" + out.string() + "\". No such file or directory.\n");
    EXPECT_EQ(o.out, kIdentityEcho);
}

// A command line that cannot be used: status 2, nothing run, and on standard error one
// line that says why, then the pointer to the help.
struct UsageCase {
    const char* name;
    const char* args;
    const char* why;  // the first line of standard error, after "quillmark-cli: "
};

class CliUsage : public Cli, public ::testing::WithParamInterface<UsageCase> {};

// "--save" comes first in every case so that the test can see that nothing ran, not even the save;
// the "1\n" input gives the standard-input cases something they could read.
TEST_P(CliUsage, IsExitStatusTwoAndRunsNothing) {
    const fs::path save = dir_ / "saved.txt";
    const Outcome o = Run("--save " + save.string() + " " + GetParam().args, "1\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "quillmark-cli: " + std::string(GetParam().why) + "\nTry 'quillmark-cli --help'.\n");
    EXPECT_FALSE(fs::exists(save)) << "nothing may run, not even the save";
}

// The lambda names each instance after its name field; "--" turns every later word into a command,
// even "--x", and "--threads 0" is refused before AuTo runs.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(
        UsageCase{"NoCommand", "", "no command given"},
        UsageCase{"UnknownCommand", "A 'A^2'", "unknown command 'A^2'"},
        UsageCase{"UnknownOption", "--y 3 A", "unknown option --y"},
        UsageCase{"UnknownShortOption", "-x 3 A", "unknown option -x"},
        UsageCase{"MissingValue", "A --x", "option --x needs a value"},
        UsageCase{"FlagWithValue", "--timings=yes A", "option --timings takes no value"},
        UsageCase{"OptionAfterDoubleDashIsACommand", "-- --x 3", "unknown command '--x'"},
        UsageCase{"UnreadableFile", "--a /nonexistent/a A",
                  "cannot read '/nonexistent/a': No such file or directory"},
        UsageCase{"Folder", "--b / B", "cannot read '/': Is a directory"},
        UsageCase{"StandardInputTwice", "--a - --b=- A B",
                  "standard input cannot be read for both --a and --b"},
        UsageCase{"LongSeparator", "--decimal-separator ,, A",
                  "--decimal-separator takes one character, not ',,'"},
        UsageCase{"EmptySeparator", "--decimal-separator= A",
                  "--decimal-separator takes one character, not ''"},
        UsageCase{"NoThreads", "--threads 0 AuTo",
                  "--threads takes a number from 1 to 256, not '0'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters that are part of a number or separate or quote fields cannot be the decimal
// separator.
class CliSeparator : public Cli, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliSeparator, IsRefused) {
    const Outcome o = Run(std::string("--decimal-separator ") + GetParam() + " A");
    EXPECT_EQ(o.status, 2) << GetParam();
    EXPECT_NE(o.err.find("cannot be the decimal separator"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

// Each value is shell text: "' '" passes a space, the $(printf) form passes a tab, and "'\"'"
// passes a double quote.
INSTANTIATE_TEST_SUITE_P(Refused, CliSeparator,
                         ::testing::Values("0", "7", "+", "-", "e", "E", "' '",
                                           "\"$(printf '\\t')\"", "'\"'"));

// Characters that no number or field uses work as the separator: "1;5" reads and echoes as "
// 1;5", still 11 characters wide.
TEST_F(Cli, UsableSeparatorsAreAccepted) {
    for (const char* sep : {";", "_", "x"}) {
        const Outcome o = Run(std::string("--decimal-separator '") + sep + "' --a - A",
                              std::string("1") + sep + "5\n");
        EXPECT_EQ(o.status, 0) << sep << o.err;
        EXPECT_EQ(o.out, std::string("A=\n        1") + sep + "5\n\n");
    }
}

// The words after "COMMAND is" are split at white space, and each name in AllCommands must be
// among them; Clear is checked on its own, then each option's help entry and the exit-status
// section.
TEST_F(Cli, HelpListsEveryCommandFromTheTable) {
    for (const char* flag : {"-h", "--help"}) {
        const Outcome o = Run(flag);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        // rfind with position 0 only matches at the start, so this checks that the text begins
        // with the usage line.
        EXPECT_EQ(o.out.rfind("Usage: quillmark-cli [OPTION]... COMMAND...\n", 0), 0u) << o.out;
        std::istringstream words(o.out.substr(o.out.find("COMMAND is")));
        std::vector<std::string> listed;
        for (std::string w; words >> w;) listed.push_back(w);
        for (const auto& command : AllCommands())
            EXPECT_NE(std::find(listed.begin(), listed.end(), command.name), listed.end())
                << command.name;
        EXPECT_NE(std::find(listed.begin(), listed.end(), "Clear"), listed.end());
        for (const char* option :
             {"--a FILE", "--b FILE", "--x TEXT", "--precision TEXT", "--decimal-separator CHAR",
              "--save FILE", "--timings", "-V, --version", "Exit status"})
            EXPECT_NE(o.out.find(option), std::string::npos) << option;
    }
}

TEST_F(Cli, VersionComesFromTheProject) {
    for (const char* flag : {"-V", "--version"}) {
        // The version flag wins over the commands after it, even an unknown one: status 0 and only
        // the version line.
        const Outcome o = Run(std::string(flag) + " NoSuchCommand");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, std::string("quillmark-cli (Quillmark) ") + QUILLMARK_VERSION + "\n");
    }
}

TEST_F(Cli, OptionsWithEqualsAndDoubleDash) {
    const fs::path a = Write("a.txt", "2 0\n0 4\n");
    // The "--name=value" forms and "--" before the command give the same result as the
    // separate-word forms above.
    const Outcome o = Run("--x=-1 --precision=2 --a=" + a.string() + " -- 'A^x'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "A^(-1)=\n        0.5          0\n          0       0.25\n\n");
}

// Exit status 1 whenever a command printed a message line in place of its result, even
// when nothing was reported on standard error and the line was cleared afterwards.
struct StatusCase {
    const char* name;
    const char* a;
    const char* b;
    const char* commands;
    int status;
    const char* line;  // a line standard output must hold
};

class CliStatus : public Cli, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CliStatus, FollowsEveryCommand) {
    const StatusCase& c = GetParam();
    // Every case runs with --x 2 and its own A and B files; the refusals are lines in the Result
    // box, so standard error stays empty while the status still reports them.
    const Outcome o = Run("--x 2 --a " + Write("a.txt", c.a).string() + " --b " +
                          Write("b.txt", c.b).string() + " " + c.commands);
    EXPECT_EQ(o.status, c.status) << o.out << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find(c.line), std::string::npos) << o.out;
}

// ErrorLineInTheAutomaticRun shows that an error line in AuTo still lets the run reach Svd(B);
// ClearedErrorLineStillCounts shows that Clear does not reset the status.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliStatus,
    ::testing::Values(
        StatusCase{"EveryResult", "4 3\n6 3\n", "1 2\n3 5\n", "'inv(A)' 'A*B' AuTo", 0, "Svd(B)="},
        StatusCase{"NotSquare", "1 2\n", "1\n", "'inv(A)' B", 1,
                   " Error: To Calculate inv(A), the Matrix must be square!"},
        StatusCase{"Singular", "1 1\n1 1\n", "1\n", "'inv(A)'", 1,
                   " Error: To Calculate inv(A), the Matrix must not be singular!"},
        StatusCase{"NoCholesky", "0 1\n1 0\n", "1\n", "'Chol(A)'", 1,
                   " No Cholesky decomposition!"},
        StatusCase{"ShapesDiffer", "1 2\n", "1\n", "'A+B'", 1,
                   " Error: To Calculate A+B, the two Matrice must be same dimensions!"},
        StatusCase{"ArrayShapesDiffer", "1 2\n", "1\n", "'A.*B'", 1,
                   " Error: To Calculate A.*B, the two Matrixs must be same dimensions!"},
        StatusCase{"PowerNotSquare", "1 2\n", "1\n", "'A^x'", 1,
                   " Error: To Calculate A^x, A must be square! "},
        StatusCase{"ZeroInB", "1 2\n", "1 0\n", "'A./B'", 1,
                   " Error: To Calculate A./B, the Matrix B without 0!"},
        StatusCase{"ErrorLineInTheAutomaticRun", "1 2 3\n", "1\n", "AuTo", 1, "Svd(B)="},
        StatusCase{"ClearedErrorLineStillCounts", "1 2\n", "1\n", "'inv(A)' Clear B", 1, "B="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cli, WriteErrorOnStandardOutputIsStatusOne) {
    for (const char* args : {"AuTo", "--help", "--version", "--format json A"}) {
        // /dev/full refuses every write with ENOSPC; plain output, help, version and the json
        // format each end with status 1 and one message on standard error.
        const Outcome o = RunIn("", args, "/dev/null", "/dev/full");
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_EQ(o.err, "Cannot write to standard output. No space left on device.\n") << args;
    }
}

TEST_F(Cli, LoneCarriageReturnsEndLines) {
    const fs::path a = Write("a.txt", "1 2\r3 4\r");
    // Lone "\r", "\n" and "\r\n" all end lines, so a.txt holds two rows and the four numbers of
    // b.txt give Dim(B) as 4*1.
    const fs::path b = Write("b.txt", "5\r\n6\r7\n\r8");
    const Outcome o = Run("--a " + a.string() + " --b " + b.string() + " A 'Dim(B)'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "A=\n          1          2\n          3          4\n\nDim(B)=\n\n       4*1\n\n");
}

TEST_F(Cli, StandardInputThatIsAFolderIsAUsageError) {
    // Standard input redirected from the root folder fails to read with EISDIR, which counts as a
    // usage error: status 2 and no output.
    const Outcome o = RunIn("", "--a - A", "/", (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "quillmark-cli: cannot read standard input: Is a directory\n"
              "Try 'quillmark-cli --help'.\n");
    EXPECT_EQ(o.out, "");
}

#if defined(__SANITIZE_ADDRESS__)
// __SANITIZE_ADDRESS__ is defined when building with -fsanitize=address; the memory tests are
// skipped then, since the sanitizer needs far more address space than their limits leave.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Out of memory while reading or while computing: reported, status 1, never an abort.
TEST_F(Cli, OutOfMemoryIsReported) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    // ulimit -v counts kilobytes, so the shell and the tool get about 400 MB of address space.
    const std::string limit = "ulimit -v 400000; ";
    // /dev/zero as A's file is endless data with no line end, so reading it exhausts memory; the
    // tool reports that and exits with status 1.
    Outcome o = RunIn(limit, "--a /dev/zero A", "/dev/null", (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Out of memory.\n");
    // A 6000 x 6000 matrix from 24 kB of text: 6000 lines, the last with 6000 fields (the
    // short rows read as zeros); its decomposition needs about 1.7 GB, the limit is 400 MB.
    std::string text;
    for (int i = 0; i < 5999; ++i) text += "0\n";
    for (int j = 0; j < 6000; ++j) text += "0 ";
    const fs::path big = Write("big.txt", text);
    o = RunIn(limit, "--a " + big.string() + " 'Svd(A)'", "/dev/null", (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Out of memory.\n");
    // Only the command's name reaches standard output, since its result was never made.
    EXPECT_EQ(o.out, "Svd(A)\n");
}

// Threads need their stacks: with a stack size of 1 GB under a 400 MB limit none can start,
// which is reported as running out of memory; with 100 MB stacks under 600 MB only a few of
// 16 start, and the run goes on with those, giving the same output.
TEST_F(Cli, ThreadsThatCannotStart) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    Outcome o = RunIn("ulimit -s 1000000; ulimit -v 400000; ", "A", "/dev/null",
                      (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Out of memory.\n");
    // A run without limits is the reference: the limited run must match its status, standard error
    // and output byte for byte.
    const Outcome all = Run("--threads 16 AuTo");
    o = RunIn("ulimit -s 100000; ulimit -v 600000; ", "--threads 16 AuTo", "/dev/null",
              (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, all.status) << o.err;
    EXPECT_EQ(o.err, all.err);
    EXPECT_EQ(o.out, all.out);
}

// SIGINT stops the run where it is: the Result box so far is printed, status 128 + 2.
TEST_F(Cli, InterruptStopsTheRunWithTheResultBoxSoFar) {
    std::string text;
    unsigned seed = 12345;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            // A linear congruential step with unsigned wraparound, so the 400 by 400 matrix is the
            // same on every run; seed % 1000 keeps each value in 0 to 999.
            seed = seed * 1103515245u + 12345u;
            text += std::to_string(seed % 1000) + " ";
        }
        text += "\n";
    }
    const fs::path a = Write("a.txt", text);
    // The whole run takes several seconds; the signal comes after the first commands.
    const Outcome o = RunIn("timeout --preserve-status -s INT 2 ",
                            "--threads 2 --a " + a.string() + " --b " + a.string() +
                                " AuTo --save " + (dir_ / "saved.txt").string(),
                            "/dev/null", (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_EQ(o.out.rfind("A=\n", 0), 0u) << o.out.substr(0, 100);
    EXPECT_EQ(o.out.find("Svd(B)="), std::string::npos) << "the run was not stopped";
    EXPECT_FALSE(fs::exists(dir_ / "saved.txt")) << "a stopped run does not save";
}

// ---- saving ----

TEST_F(Cli, SaveReplacesTheFileAndKeepsItsPermissions) {
    const fs::path out = Write("result.txt", "old text\n");
    // Mode 0640 is set before the save: the tool must replace the content, keep that mode and
    // leave no other file in the folder.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Outcome o = Run("--save " + out.string() + " B");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Read(out).substr(0, 4), "B=\r\n");
    EXPECT_EQ(fs::status(out).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"result.txt"});
}

TEST_F(Cli, NewSaveFollowsTheUmask) {
    const fs::path out = dir_ / "new.txt";
    // umask 027 clears group write and all of others' bits; the expected 0640 is what a creating
    // mode of 0666 gives after that mask.
    const Outcome o = RunIn("umask 027; ", "--save " + out.string() + " A", "/dev/null",
                            (dir_ / "out.txt").string());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(fs::status(out).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Cli, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    const fs::path real = Write("real.txt", "old\n");
    // The link must still be a link afterwards, and the file it names must hold the new text.
    fs::create_symlink(real, dir_ / "link.txt");
    const Outcome o = Run("--save " + (dir_ / "link.txt").string() + " A");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(Read(real).substr(0, 4), "A=\r\n");
}

TEST_F(Cli, SaveOntoADeviceWritesIntoIt) {
    // A device as the target is written into, not replaced: /dev/null must still be a character
    // device afterwards.
    const Outcome o = Run("--save /dev/null A");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Cli, FailedSaveKeepsTheOldFile) {
    const fs::path out = Write("result.txt", "old text\n");
    // The file-size limit is 1 block (512 bytes); the automatic run's text is longer.  The
    // tool ignores SIGXFSZ itself, so the write fails with EFBIG instead of killing it.
    const Outcome o =
        RunIn("ulimit -f 1; ", "--save " + out.string() + " AuTo", "/dev/null", "/dev/null");
    // EFBIG is reported as "File too large."; the old content stays and no temporary file remains.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Cannot create file \"" + out.string() + "\". File too large.\n");
    EXPECT_EQ(Read(out), "old text\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"result.txt"}) << "no temporary left";

    // A folder as the target is refused with the system's "Is a directory" and status 1.
    const Outcome onto_folder = Run("--save " + dir_.string() + " A");
    EXPECT_EQ(onto_folder.status, 1);
    EXPECT_EQ(onto_folder.err, "Cannot create file \"" + dir_.string() + "\". Is a directory.\n");
}

}  // namespace

namespace {

// Matrices from files by their ending, and results written in other programs' formats.
TEST_F(Cli, BoxesFromCsvTsvAndMatrixMarket) {
    // One matrix in four layouts, chosen by the file's ending: commas, tabs, Matrix Market array
    // form (values by column, 4 6 then 3 3, giving rows 4 3 and 6 3) and white space; each gives
    // Det = 4*3 - 3*6 = -6.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"m.csv", "4,3\n6,3\n"},
        {"m.tsv", "4\t3\n6\t3\n"},
        {"m.mtx", "%%MatrixMarket matrix array real general\n2 2\n4\n6\n3\n3\n"},
        {"m.txt", "4 3\n6 3\n"},
    };
    for (const auto& f : files) {
        const Outcome o = Run("--a " + Write(f.name, f.text).string() + " A 'Det(A)'");
        EXPECT_EQ(o.status, 0) << f.name << o.err;
        EXPECT_EQ(
            o.out,
            "A=\n          4          3\n          6          3\n\nDet(A)=\n\n           -6\n\n")
            << f.name;
    }
}

TEST_F(Cli, BadMatrixFileNamesTheLineAndColumnAndRunsNothing) {
    const Outcome o = Run("--a " + Write("bad.csv", "1,2\n3\n").string() + " A");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("bad.csv\", line 2, column 2"), std::string::npos) << o.err;
}

// LU of [[4,3],[6,3]] as the expected text shows it: L's multiplier is 6/4 = 1.5, U's corner is 3
// - 1.5*3 = -1.5, and Det = 4 * -1.5 = -6.
TEST_F(Cli, FormatsWriteEachCommandsResult) {
    const std::string a = "--a " + Write("m.csv", "4,3\n6,3\n").string();
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"octave", "% LU(A)\nL = [1 0; 1.5 1];\nU = [4 3; 0 -1.5];\n% Det(A)\n-6\n"},
        {"numpy",
         "# LU(A)\nL = np.array([[1, 0], [1.5, 1]])\nU = np.array([[4, 3], [0, -1.5]])\n"
         "# Det(A)\n-6\n"},
        {"json",
         "{\"command\":\"LU(A)\",\"kind\":\"lu\",\"parts\":[{\"name\":\"L\",\"type\":\"matrix\","
         "\"shape\":[2,2],\"values\":[[\"1\",\"0\"],[\"1.5\",\"1\"]]},{\"name\":\"U\",\"type\":"
         "\"matrix\",\"shape\":[2,2],\"values\":[[\"4\",\"3\"],[\"0\",\"-1.5\"]]}]}\n"
         "{\"command\":\"Det(A)\",\"kind\":\"scalar\",\"parts\":[{\"name\":\"\",\"type\":"
         "\"scalar\",\"shape\":[],\"value\":\"-6\"}]}\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(a + " --format " + c.format + " 'LU(A)' 'Det(A)'");
        EXPECT_EQ(o.status, 0) << c.format << o.err;
        EXPECT_EQ(o.out, c.expected) << c.format;
    }
    // A command that refuses is written as its error, and the status says so.
    const Outcome refused =
        Run("--format json --a " + Write("w.csv", "1,2\n").string() + " 'inv(A)'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out,
              "{\"command\":\"inv(A)\",\"kind\":\"matrix\",\"error\":\"Error: To Calculate inv(A), "
              "the Matrix must be square!\"}\n");
    // The automatic run gives one object per command (A./B refuses the zeros of B: status 1).
    const Outcome autoRun = Run("--format json AuTo");
    EXPECT_EQ(autoRun.status, 1) << autoRun.err;
    // Each json object is a single line, so counting "\n" counts the automatic run's objects.
    EXPECT_EQ(std::count(autoRun.out.begin(), autoRun.out.end(), '\n'), 43);
    // An unknown format is a usage error: status 2.
    EXPECT_EQ(Run("--format yaml A").status, 2);
}

}  // namespace
