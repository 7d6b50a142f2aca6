// Speed of the decompositions (QR, singular values, the eigenvalue chain) at n = 50, 200,
// 500, next to the limit of the x87 unit on a dependent chain of multiply-adds; the SVD on 1
// and 2 threads, and the singular values alone (the norm) against the whole SVD.
//
// Every decomposition reports its time per n^3.  The closing table divides that by the time
// of one dependent multiply-add `s = a[k]*b[k] + s` on extended values read from memory, so
// the cost reads as "serial multiply-adds per n^3", and prints the speed-up ratios.  All
// figures are medians over the repetitions of this one run.
//
// With --alternate[=R] the program instead prints a table of 1-thread against 2-thread times
// (inverse, product and SVD at 500 x 500) and of the singular values alone against the whole
// SVD (300 x 300), each case timed R times (default 7) in alternation with the case it is
// compared with, so that both see the same machine; medians, real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "matrix.h"
#include "thread_pool.h"

namespace {

RCOMat RandomMatrix(std::int32_t m, std::int32_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    RCOMat A;
    SetSize(A, m, n);
    for (auto& row : A)
        for (auto& x : row) x = uni(rng);
    return A;
}

void PerN3(benchmark::State& state, std::int64_t n) {
    state.counters["per_n3"] = benchmark::Counter(
        static_cast<double>(n) * n * n,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_X87MultiplyAdd(benchmark::State& state) {
    const std::size_t len = 1024;  // two arrays of 16 KiB: read from L1
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> uni(0.5, 1.0);
    std::vector<long double> a(len), b(len);
    for (std::size_t k = 0; k < len; ++k) a[k] = uni(rng), b[k] = uni(rng);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        long double s = 0;
        for (std::size_t k = 0; k < len; ++k) s = a[k] * b[k] + s;
        benchmark::DoNotOptimize(s);
    }
    state.counters["per_madd"] =
        benchmark::Counter(static_cast<double>(len), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_QR(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const RCOMat A0 = RandomMatrix(n, n, 11);
    RCOMat Q;
    SetSize(Q, n, n);
    for (auto _ : state) {
        RCOMat A = A0;
        MatQR(A, n, n, Q);
        benchmark::DoNotOptimize(A[0][0]);
    }
    PerN3(state, n);
}

void BM_SVD(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const RCOMat A0 = RandomMatrix(n, n, 12);
    RCOMat U, V;
    SetSize(U, n, n);
    SetSize(V, n, n);
    for (auto _ : state) {
        RCOMat A = A0;
        benchmark::DoNotOptimize(MatSVD(A, U, V, 1e-15L, n, n));
    }
    PerN3(state, n);
}

// Svd on a pool of state.range(1) threads, run as a task of that pool as the calculator runs
// its commands, so the task's thread is one of the threads.
void BM_SVDThreads(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    ThreadPool pool(static_cast<unsigned>(state.range(1)));
    const RCOMat A0 = RandomMatrix(n, n, 12);
    RCOMat U, V;
    SetSize(U, n, n);
    SetSize(V, n, n);
    for (auto _ : state) {
        RCOMat A = A0;
        pool.Submit([&] {
                benchmark::DoNotOptimize(MatSVD(A, U, V, 1e-15L, n, n, Exec{{}, &pool}));
            })
            .get();
    }
    PerN3(state, n);
}

// The norm's work: the singular values alone, on one thread.
void BM_SingularValues(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const RCOMat A0 = RandomMatrix(n, n, 12);
    for (auto _ : state) {
        RCOMat A = A0;
        benchmark::DoNotOptimize(MatSingularValues(A, 1e-15L, n, n));
    }
    PerN3(state, n);
}

void BM_EigenChain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const RCOMat G = RandomMatrix(n, n, 13);
    matrx2 a0;
    SetSize(a0, n + 1, n + 1);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) a0[i + 1][j + 1] = static_cast<double>(G[i][j]);
    std::vector<double> wr(n + 1), wi(n + 1);
    for (auto _ : state) {
        matrx2 a = a0;
        MatBalance(a, n);
        MatHessenberg(a, n);
        benchmark::DoNotOptimize(MatHessenbergEigen(a, n, wr, wi));
    }
    PerN3(state, n);
}

BENCHMARK(BM_X87MultiplyAdd)->Repetitions(5)->ReportAggregatesOnly(true);
#define DECOMP(fn)                      \
    BENCHMARK(fn)                       \
        ->Arg(50)                       \
        ->Arg(200)                      \
        ->Unit(benchmark::kMillisecond) \
        ->Repetitions(5)                \
        ->ReportAggregatesOnly(true);   \
    BENCHMARK(fn)                       \
        ->Arg(500)                      \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)                 \
        ->Repetitions(3)                \
        ->ReportAggregatesOnly(true)
DECOMP(BM_QR);
DECOMP(BM_SVD);
DECOMP(BM_EigenChain);
#undef DECOMP
BENCHMARK(BM_SingularValues)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SVDThreads)
    ->Args({300, 1})
    ->Args({300, 2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SVDThreads)
    ->Args({500, 1})
    ->Args({500, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

// Prints the console table as usual and keeps the medians for the closing table.
class MedianCollector : public benchmark::ConsoleReporter {
  public:
    struct Median {
        double realMs, cpuMs;
        double perN3;  // seconds of CPU time per n^3
    };
    double perMadd = 0;
    bool quiet = false;  // collects without printing
    std::vector<std::pair<std::string, Median>> medians;

    bool ReportContext(const Context& context) override {
        return quiet || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!quiet) ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            const auto find = [&run](const char* name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
            };
            if (run.run_name.function_name == "BM_X87MultiplyAdd") {
                perMadd = find("per_madd");
            } else {
                // Times are in the run's unit, ms.
                medians.push_back(
                    {run.run_name.function_name + "/" + run.run_name.args,
                     {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), find("per_n3")}});
            }
        }
    }
};

// ---- The alternating table ------------------------------------------------------------

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Real milliseconds of one call of `work` run as a task of `pool`, as the calculator runs its
// commands (the task's thread is one of the pool's threads).
double TimeOnPool(ThreadPool& pool, const std::function<void(const Exec&)>& work) {
    const Exec exec{{}, &pool};
    const auto start = std::chrono::steady_clock::now();
    pool.Submit([&] { work(exec); }).get();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Nanoseconds of one dependent multiply-add: BM_X87MultiplyAdd's median, as in the tables of
// the benchmarks, without their console output.
double MaddNs() {
    MedianCollector collector;
    collector.quiet = true;
    benchmark::RunSpecifiedBenchmarks(&collector, "BM_X87MultiplyAdd");
    return collector.perMadd * 1e9;
}

int AlternatingTable(int repeat) {
    ThreadPool one(1), two(2);
    const RCOMat A500 = RandomMatrix(500, 500, 21), B500 = RandomMatrix(500, 500, 22);
    const RCOMat A300 = RandomMatrix(300, 300, 23);
    const auto inverse = [&A500](const Exec& exec) {
        RCOMat A = A500, R;
        SetSize(R, 500, 500);
        MatInverse(A, R, exec);
        benchmark::DoNotOptimize(R[0][0]);
    };
    const auto product = [&A500, &B500](const Exec& exec) {
        RCOMat C;
        SetSize(C, 500, 500);
        MatMultiply(A500, B500, C, exec);
        benchmark::DoNotOptimize(C[0][0]);
    };
    const auto svd = [](const RCOMat& A0, std::int32_t n) {
        return [&A0, n](const Exec& exec) {
            RCOMat A = A0, U, V;
            SetSize(U, n, n);
            SetSize(V, n, n);
            benchmark::DoNotOptimize(MatSVD(A, U, V, 1e-15L, n, n, exec));
        };
    };
    const auto norm = [&A300](const Exec& exec) {
        RCOMat A = A300;
        benchmark::DoNotOptimize(MatSingularValues(A, 1e-15L, 300, 300, exec));
    };
    struct Case {
        const char* what;
        const char* slowName;
        const char* fastName;
        std::function<double()> slow, fast;
    };
    const std::vector<Case> cases = {
        {"inv 500x500", "1 thread", "2 threads", [&] { return TimeOnPool(one, inverse); },
         [&] { return TimeOnPool(two, inverse); }},
        {"A*B 500x500", "1 thread", "2 threads", [&] { return TimeOnPool(one, product); },
         [&] { return TimeOnPool(two, product); }},
        {"Svd 500x500", "1 thread", "2 threads", [&] { return TimeOnPool(one, svd(A500, 500)); },
         [&] { return TimeOnPool(two, svd(A500, 500)); }},
        {"300x300, 1 thread", "Svd", "Norm", [&] { return TimeOnPool(one, svd(A300, 300)); },
         [&] { return TimeOnPool(one, norm); }},
        {"300x300, 2 threads", "Svd", "Norm", [&] { return TimeOnPool(two, svd(A300, 300)); },
         [&] { return TimeOnPool(two, norm); }},
    };
    std::printf("One dependent x87 multiply-add (median): %.3f ns\n\n", MaddNs());
    std::printf("Medians of %d alternating runs, real time:\n\n", repeat);
    std::printf("| case | slower | ms | faster | ms | ratio |\n|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        std::vector<double> slow, fast;
        for (int r = 0; r < repeat; ++r) {
            slow.push_back(c.slow());
            fast.push_back(c.fast());
        }
        const double s = Median(slow), f = Median(fast);
        std::printf("| %s | %s | %.1f | %s | %.1f | %.2fx |\n", c.what, c.slowName, s, c.fastName,
                    f, s / f);
        std::fflush(stdout);
    }
    std::printf("\nOne dependent x87 multiply-add after the table: %.3f ns\n", MaddNs());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--alternate", 11) != 0) continue;
        const int repeat = argv[i][11] == '=' ? std::atoi(argv[i] + 12) : 7;
        int one = 1;
        benchmark::Initialize(&one, argv);
        return AlternatingTable(std::max(1, repeat));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nOne dependent x87 multiply-add (median, cpu): %.3f ns\n\n",
                reporter.perMadd * 1e9);
    // Rates are CPU time, like the multiply-add's, so the ratio is not skewed by other
    // processes on the shared machine.
    std::printf("%-20s %10s %10s %12s %16s\n", "decomposition", "real ms", "cpu ms", "ns per n^3",
                "per (madd*n^3)");
    for (const auto& [name, m] : reporter.medians) {
        std::printf("%-20s %10.2f %10.2f %12.3f %16.3f\n", name.c_str(), m.realMs, m.cpuMs,
                    m.perN3 * 1e9, reporter.perMadd > 0 ? m.perN3 / reporter.perMadd : 0.0);
    }

    // Ratios of real-time medians: the threaded runs' CPU time is spent on the pool.
    const auto realMs = [&reporter](const std::string& name) {
        for (const auto& [n, m] : reporter.medians)
            if (n == name) return m.realMs;
        return 0.0;
    };
    const auto ratio = [&realMs](const char* what, const char* slow, const char* fast) {
        const double s = realMs(slow), f = realMs(fast);
        if (s > 0 && f > 0) std::printf("%-44s %6.2fx\n", what, s / f);
    };
    std::printf("\n");
    ratio("Svd 500x500: 1 thread / 2 threads", "BM_SVDThreads/500/1", "BM_SVDThreads/500/2");
    ratio("Svd 300x300: 1 thread / 2 threads", "BM_SVDThreads/300/1", "BM_SVDThreads/300/2");
    ratio("300x300, 1 thread: Svd / singular values", "BM_SVDThreads/300/1",
          "BM_SingularValues/300");
    return 0;
}
