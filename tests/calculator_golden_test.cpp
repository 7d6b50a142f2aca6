// Whole Result-box transcripts of real sessions, compared byte for byte.  Each case under
// tests/golden/<case>/ holds the two boxes (a.txt, b.txt), the coefficient, precision and
// decimal separator (session.txt), the expected Result box (result.txt, one line per box
// line) and the reported errors (errors.txt).  Setting QUILLMARK_UPDATE_GOLDEN=1 rewrites the
// expected files from the current output, to be checked by hand before they are committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include "form.h"
#include "thread_pool.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, std::string> ReadSession(const fs::path& p) {
    std::map<std::string, std::string> values;
    for (const auto& line : SplitLines(ReadFile(p))) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

struct Transcript {
    std::string result, errors;
};

// Fills the boxes, coefficient, separator and precision of a case; the precision box
// change is reported through `sink`.
void LoadCase(const fs::path& dir, TForm1& form, const ErrorSink& sink) {
    auto session = ReadSession(dir / "session.txt");
    form.RichEdit1 = SplitLines(ReadFile(dir / "a.txt"));
    form.RichEdit2 = SplitLines(ReadFile(dir / "b.txt"));
    form.Edit1 = session["x"];
    form.DecimalSeparator = session["separator"].empty() ? '.' : session["separator"][0];
    form.ComboBox1 = session["precision"];
    Dispatch(form, &TForm1::ComboBox1Change, sink);
}

// Runs the automatic run on a fresh calculator with the case's inputs, on `pool` when given
// (else one command after another on this thread).
Transcript RunAuto(const fs::path& dir, ThreadPool* pool = nullptr) {
    TForm1 form;
    form.Pool = pool;
    Transcript t;
    const ErrorSink sink = [&](const std::string& m) { t.errors += m + "\n"; };
    LoadCase(dir, form, sink);
    Dispatch(form, &TForm1::SpeedButton49Click, sink);
    for (const auto& line : form.RichEdit3) t.result += line + "\n";
    return t;
}

std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(QUILLMARK_GOLDEN_DIR))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, AutoRunMatchesTranscriptByteForByte) {
    const fs::path dir = fs::path(QUILLMARK_GOLDEN_DIR) / GetParam();
    const Transcript t = RunAuto(dir);
    if (std::getenv("QUILLMARK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(dir / "result.txt", std::ios::binary) << t.result;
        std::ofstream(dir / "errors.txt", std::ios::binary) << t.errors;
    }
    EXPECT_EQ(t.result, ReadFile(dir / "result.txt"));
    EXPECT_EQ(t.errors, ReadFile(dir / "errors.txt"));
}

TEST_P(Golden, SecondRunGivesTheSameResultBox) {
    const fs::path dir = fs::path(QUILLMARK_GOLDEN_DIR) / GetParam();
    TForm1 form;
    const ErrorSink ignore = [](const std::string&) {};
    LoadCase(dir, form, ignore);
    Dispatch(form, &TForm1::SpeedButton49Click, ignore);
    const Lines first = form.RichEdit3;
    Dispatch(form, &TForm1::SpeedButton49Click, ignore);
    EXPECT_EQ(form.RichEdit3, first);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Golden, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param; });

// The automatic run on a pool of 1, 2, 3 or 8 threads gives the transcript byte for byte.
class GoldenOnThreads : public ::testing::TestWithParam<std::tuple<std::string, unsigned>> {};

TEST_P(GoldenOnThreads, SameTranscriptAtAnyThreadCount) {
    const auto& [name, threads] = GetParam();
    const fs::path dir = fs::path(QUILLMARK_GOLDEN_DIR) / name;
    ThreadPool pool(threads);
    const Transcript t = RunAuto(dir, &pool);
    EXPECT_EQ(t.result, ReadFile(dir / "result.txt"));
    EXPECT_EQ(t.errors, ReadFile(dir / "errors.txt"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, GoldenOnThreads,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(1u, 2u, 3u, 8u)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "threads";
                         });

// Several calculators at once, each on its own thread (and sharing one pool), give each
// case's transcript: the core keeps no state between calculators.
TEST(GoldenConcurrently, CalculatorsOnManyThreadsAtOnce) {
    const std::vector<std::string> names = Cases();
    ThreadPool pool(3);
    std::vector<Transcript> alone(names.size()), together(names.size() * 2);
    for (std::size_t i = 0; i < names.size(); ++i)
        alone[i] = RunAuto(fs::path(QUILLMARK_GOLDEN_DIR) / names[i]);
    {
        std::vector<std::jthread> threads;
        for (std::size_t k = 0; k < together.size(); ++k)
            threads.emplace_back([&, k] {
                const std::size_t i = k % names.size();
                // Half the calculators run their commands one by one, half on the pool.
                together[k] = RunAuto(fs::path(QUILLMARK_GOLDEN_DIR) / names[i],
                                      k < names.size() ? nullptr : &pool);
            });
    }
    for (std::size_t k = 0; k < together.size(); ++k) {
        EXPECT_EQ(together[k].result, alone[k % names.size()].result) << names[k % names.size()];
        EXPECT_EQ(together[k].errors, alone[k % names.size()].errors) << names[k % names.size()];
    }
}

TEST(AutoRun, BusyHookIsReleasedWhenAnErrorEndsTheRun) {
    TForm1 form;
    form.RichEdit1 = {"1 x"};
    std::vector<bool> calls;
    form.OnBusyChanged = [&](bool busy) { calls.push_back(busy); };
    std::vector<std::string> errors;
    Dispatch(form, &TForm1::SpeedButton49Click, [&](const std::string& m) { errors.push_back(m); });
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(errors, (std::vector<std::string>{"'x' is not a valid floating point value."}));
    EXPECT_EQ(form.RichEdit3, (Lines{"A"}));
}

}  // namespace
