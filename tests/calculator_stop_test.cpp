// Stopping and the pool: a stop request ends every long command and the automatic run as an
// error would, without a message; the thread pool runs every block once, carries errors and
// floating-point faults back to the caller and never deadlocks when work is nested; A^x ends
// at a product that repeats its predecessor; a command's matrices together stay within its
// memory budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "calculator_test_support.h"
#include "command_job.h"
#include "commands_core.h"
#include "fp_status.h"
#include "thread_pool.h"

namespace {

using namespace std::chrono_literals;

Lines RandomBox(int n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> digit(-99, 99);
    Lines box;
    for (int i = 0; i < n; ++i) {
        std::string line;
        for (int j = 0; j < n; ++j) line += std::to_string(digit(rng)) + " ";
        box.push_back(line);
    }
    return box;
}

// Requests `source`'s stop after `delay`, from another thread, unless the returned thread
// is destroyed first.
std::jthread StopAfter(std::stop_source source, std::chrono::milliseconds delay) {
    return std::jthread([source, delay](std::stop_token cancelled) mutable {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, cancelled, delay, [] { return false; }) &&
            !cancelled.stop_requested())
            source.request_stop();
    });
}

struct LongCommand {
    const char* name;
    void (TForm1::*handler)();
    Lines a;
    std::string x;
    const char* label;
};

class StopLongCommand : public ::testing::TestWithParam<LongCommand> {};

// Each command, stopped shortly after it starts, ends with its label line alone, reports
// nothing and keeps no value.
TEST_P(StopLongCommand, EndsWithTheLabelLineAndNoMessage) {
    const LongCommand& c = GetParam();
    Session s;
    s.SetA(c.a);
    s.SetB(c.a);
    s.form.Edit1 = c.x;
    std::stop_source stop;
    s.form.Stop = stop.get_token();
    const auto stopper = StopAfter(stop, 30ms);
    const Lines lines = s.Click(c.handler);
    EXPECT_EQ(lines, Lines{c.label});
    EXPECT_TRUE(s.errors.empty());
    EXPECT_FALSE(s.form.LastResult.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StopLongCommand,
    ::testing::Values(
        LongCommand{"PowerOfARotation",
                    &TForm1::SpeedButton27Click,
                    {"0 -1", "1 0"},
                    "1e9",
                    "A^(1000000000)"},
        LongCommand{"Svd", &TForm1::SpeedButton41Click, RandomBox(400, 1), "1", "Svd(A)"},
        LongCommand{"Eigenvalues", &TForm1::SpeedButton33Click, RandomBox(500, 2), "1", "Eig(A)"},
        LongCommand{"Inverse", &TForm1::SpeedButton6Click, RandomBox(700, 3), "1", "inv(A)"},
        LongCommand{"Product", &TForm1::SpeedButton18Click, RandomBox(700, 4), "1", "A*B"},
        LongCommand{"QR", &TForm1::SpeedButton26Click, RandomBox(700, 5), "1", "QR(A)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stopped automatic run keeps the lines of the commands that ended before the stop: they
// are the start of the full run's text, whatever the thread count.
TEST(StopAutoRun, KeepsTheLinesSoFar) {
    const Lines a = RandomBox(150, 7), b = RandomBox(150, 8);
    TForm1 full;
    full.RichEdit1 = a;
    full.RichEdit2 = b;
    full.SpeedButton49Click();
    for (unsigned threads : {0u, 2u}) {
        std::unique_ptr<ThreadPool> pool =
            threads ? std::make_unique<ThreadPool>(threads) : nullptr;
        Session s;
        s.form.Pool = pool.get();
        s.SetA(a);
        s.SetB(b);
        std::stop_source stop;
        s.form.Stop = stop.get_token();
        const auto stopper = StopAfter(stop, 40ms);
        const Lines lines = s.Click(&TForm1::SpeedButton49Click);
        EXPECT_TRUE(s.errors.empty());
        ASSERT_LT(lines.size(), full.RichEdit3.size());
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            ASSERT_EQ(lines[i], full.RichEdit3[i]) << threads << " threads, line " << i;
    }
}

// A job stopped before it starts ends at once, with nothing delivered.
TEST(CommandJobTest, StoppedJobDeliversNothingAndEnds) {
    ThreadPool pool(2);
    auto inputs = std::make_shared<const CommandInputs>();
    std::atomic<int> delivered{0};
    std::atomic<int> ends{0};
    CommandJob::End end{};
    auto job = std::make_shared<CommandJob>(
        pool, std::vector<CommandFn>(10, core_commands::kSvdA), inputs,
        CommandJob::Callbacks{[&](std::size_t, CommandOutcome&&) { ++delivered; },
                              [&](CommandJob::End e) {
                                  end = e;
                                  ++ends;
                              }},
        nullptr);
    job->RequestStop();
    CommandJob::Launch(job);
    job->Wait();
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(end, CommandJob::End::Stopped);
    EXPECT_EQ(delivered.load(), 1);  // the first command's outcome says it was stopped
}

// ---- A^x at a fixed point ----

// A power whose product repeats its predecessor bit for bit ends there; a run of 2^31
// products would not end before the watchdog stops it (and the test then fails).
TEST(PowerFixedPoint, EndsAtARepeatedProduct) {
    const struct {
        const char* name;
        Lines a;
        Lines expected;
    } cases[] = {
        {"Identity", {"1 0", "0 1"}, {"A^(2147483647)=", Cells({"1", "0"}), Cells({"0", "1"}), ""}},
        {"Projection",
         {"1 0", "0 0"},
         {"A^(2147483647)=", Cells({"1", "0"}), Cells({"0", "0"}), ""}},
        {"Nilpotent",
         {"0 1", "0 0"},
         {"A^(2147483647)=", Cells({"0", "0"}), Cells({"0", "0"}), ""}},
    };
    for (const auto& c : cases) {
        Session s;
        s.SetA(c.a);
        s.form.Edit1 = "2147483647";
        std::stop_source watchdog;
        s.form.Stop = watchdog.get_token();
        const auto stopper = StopAfter(watchdog, 10s);
        EXPECT_EQ(s.Click(&TForm1::SpeedButton27Click), c.expected) << c.name;
    }
}

// ---- the memory budget of a command ----

// A box of n rows whose last row has n fields: an n x n operand, read in no time.
Lines WideBox(int n) {
    Lines box(static_cast<std::size_t>(n - 1), "0");
    std::string last;
    for (int j = 0; j < n; ++j) last += "0 ";
    box.push_back(last);
    return box;
}

// An 8192 x 8192 operand fits one matrix, but the three of Svd or A*B together do not.
TEST(MemoryBudget, AllTheMatricesOfACommandCount) {
    const struct {
        const char* name;
        void (TForm1::*handler)();
        const char* label;
    } cases[] = {{"Svd", &TForm1::SpeedButton41Click, "Svd(A)"},
                 {"Product", &TForm1::SpeedButton18Click, "A*B"},
                 {"Power", &TForm1::SpeedButton27Click, "A^(2)"}};
    const Lines box = WideBox(8192);
    for (const auto& c : cases) {
        Session s;
        s.SetA(box);
        s.SetB(box);
        s.form.Edit1 = "2";
        EXPECT_EQ(s.Click(c.handler), Lines{c.label}) << c.name;
        EXPECT_EQ(s.errors, std::vector<std::string>{"Not enough memory for a 8192 x 8192 matrix."})
            << c.name;
    }
}

// ---- the thread pool ----

TEST(ThreadPoolTest, EveryBlockRunsOnceAtAnySize) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        ThreadPool pool(threads);
        for (std::int64_t n : {1, 7, 64, 1000}) {
            std::vector<std::atomic<int>> hits(static_cast<std::size_t>(n));
            pool.ParallelFor(n, 3, [&](std::int64_t b, std::int64_t e) {
                for (std::int64_t i = b; i < e; ++i) ++hits[static_cast<std::size_t>(i)];
            });
            for (auto& h : hits) ASSERT_EQ(h.load(), 1) << threads << " threads, n " << n;
        }
    }
}

TEST(ThreadPoolTest, ErrorsAndFloatingPointFaultsReachTheCaller) {
    ThreadPool pool(3);
    EXPECT_THROW(pool.ParallelFor(100, 1,
                                  [](std::int64_t b, std::int64_t) {
                                      if (b == 57) throw std::runtime_error("block 57");
                                  }),
                 std::runtime_error);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double big = 1e308;
    pool.ParallelFor(64, 1, [&](std::int64_t b, std::int64_t) {
        if (b == 63) big = big * 10;  // overflows on whichever thread runs block 63
    });
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    EXPECT_TRUE(FloatingPointFaultRaised());
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A task that splits its own work on the pool finishes even when it holds the only worker.
TEST(ThreadPoolTest, NestedWorkNeverDeadlocks) {
    for (unsigned threads : {1u, 2u}) {
        ThreadPool pool(threads);
        std::vector<std::future<void>> tasks;
        std::atomic<std::int64_t> sum{0};
        for (int t = 0; t < 6; ++t)
            tasks.push_back(pool.Submit([&] {
                pool.ParallelFor(100, 4, [&](std::int64_t b, std::int64_t e) { sum += e - b; });
            }));
        for (auto& f : tasks) f.get();
        EXPECT_EQ(sum.load(), 600);
    }
}

// Idle workers spin a short while and then sleep, and a caller whose helpers are still busy
// waits awake and then asleep: work that arrives after a sleep and blocks that outlast the
// spin must both still be taken up and reported, at every pool size.
TEST(ThreadPoolTest, WorkArrivingAfterTheWorkersSleptStillRuns) {
    const auto pastSpin = ThreadPool::kSpin * 4;
    for (unsigned threads : {1u, 2u, 3u}) {
        ThreadPool pool(threads);
        for (int round = 0; round < 3; ++round) {
            std::this_thread::sleep_for(pastSpin);  // every worker is asleep now
            std::atomic<int> ran{0};
            pool.Submit([&] { ++ran; }).get();
            EXPECT_EQ(ran.load(), 1) << threads << " threads";
            // Every block sleeps past the spin, so a caller that finishes its own blocks
            // first waits for the others asleep.
            std::atomic<std::int64_t> covered{0};
            pool.ParallelFor(6, 1, [&](std::int64_t b, std::int64_t e) {
                std::this_thread::sleep_for(pastSpin);
                covered += e - b;
            });
            EXPECT_EQ(covered.load(), 6) << threads << " threads";
        }
    }
}

}  // namespace
