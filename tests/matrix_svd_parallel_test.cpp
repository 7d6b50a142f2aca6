// The SVD, the singular values and the rank under a run context: the same bits on a pool of
// any size as on the calling thread alone, and an early return on a stop request.
#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "matrix.h"
#include "matrix_test_matrices.h"
#include "matrix_test_util.h"
#include "thread_pool.h"

namespace {

using testmat::Kind;

struct Decomposition {
    RCOMat S, U, V;
    std::int32_t result;
    int faults;
};

Decomposition Svd(const RCOMat& A, const Exec& exec) {
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(A[0].size());
    Decomposition d{A, qm_test::Filled(m, m), qm_test::Filled(n, n), -1, 0};
    std::feclearexcept(FE_ALL_EXCEPT);
    d.result = MatSVD(d.S, d.U, d.V, 1e-15L, m, n, exec);
    d.faults = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    std::feclearexcept(FE_ALL_EXCEPT);
    return d;
}

Decomposition Values(const RCOMat& A, const Exec& exec) {
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(A[0].size());
    Decomposition d{A, {}, {}, -1, 0};
    std::feclearexcept(FE_ALL_EXCEPT);
    d.result = MatSingularValues(d.S, 1e-15L, m, n, exec);
    d.faults = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    std::feclearexcept(FE_ALL_EXCEPT);
    return d;
}

::testing::AssertionResult SameBits(const Decomposition& got, const Decomposition& want) {
    if (got.result != want.result || got.faults != want.faults)
        return ::testing::AssertionFailure()
               << "result " << got.result << " faults " << got.faults << ", alone " << want.result
               << " faults " << want.faults;
    if (!qm_test::SameBits(got.S, want.S)) return ::testing::AssertionFailure() << "S differs";
    if (!qm_test::SameBits(got.U, want.U)) return ::testing::AssertionFailure() << "U differs";
    if (!qm_test::SameBits(got.V, want.V)) return ::testing::AssertionFailure() << "V differs";
    return ::testing::AssertionSuccess();
}

// Large enough for every stage to be split into several blocks: tall, wide and square
// random matrices, and the harder kinds of the test-matrix table.
std::vector<std::pair<std::string, RCOMat>> Inputs() {
    std::vector<std::pair<std::string, RCOMat>> in;
    std::mt19937_64 rng(0xb10c5);
    in.emplace_back("random 200x190", qm_test::Random(rng, 200, 190));
    in.emplace_back("random 300x64", qm_test::Random(rng, 300, 64));
    in.emplace_back("random 64x300", qm_test::Random(rng, 64, 300));
    for (Kind k : {Kind::Graded, Kind::RankDeficient, Kind::IllConditioned, Kind::Identity})
        in.emplace_back(std::string(testmat::KindName(k)) + " 140x130",
                        testmat::Generate(k, 140, 130, 140 * 130));
    RCOMat ones = testmat::Make(137, 137);
    for (int i = 0; i < 137; ++i) ones[i][0] = ones[136][i] = 1;
    in.emplace_back("ones in first column and last row 137", ones);
    return in;
}

TEST(SvdOnAPool, SameBitsAtAnyThreadCount) {
    const auto inputs = Inputs();
    std::vector<Decomposition> alone, valuesAlone;
    for (const auto& [name, A] : inputs) {
        alone.push_back(Svd(A, {}));
        valuesAlone.push_back(Values(A, {}));
    }
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        ThreadPool pool(threads);
        const Exec exec{{}, &pool};
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            const auto& [name, A] = inputs[k];
            EXPECT_TRUE(SameBits(Svd(A, exec), alone[k])) << name << ", " << threads << " threads";
            EXPECT_TRUE(SameBits(Values(A, exec), valuesAlone[k]))
                << name << " (values), " << threads << " threads";
        }
    }
}

// Run as a task of the pool, as the calculator runs its commands: the task's thread is one of
// the pool's threads and takes part in the blocks.
TEST(SvdOnAPool, SameBitsInsideAPoolTask) {
    const RCOMat A = testmat::Generate(Kind::Random, 160, 140, 3);
    const Decomposition alone = Svd(A, {});
    ThreadPool pool(2);
    Decomposition inTask;
    pool.Submit([&] { inTask = Svd(A, Exec{{}, &pool}); }).get();
    EXPECT_TRUE(SameBits(inTask, alone));
}

TEST(StopRequest, StoppedBeforeTheCallReturnsZero) {
    std::stop_source source;
    source.request_stop();
    const Exec exec{source.get_token(), nullptr};
    const RCOMat A = testmat::Generate(Kind::Random, 40, 30, 5);
    EXPECT_EQ(Svd(A, exec).result, 0);
    EXPECT_EQ(Values(A, exec).result, 0);
    RCOMat W = A;
    EXPECT_EQ(MatRank(W, 40, 30, exec), 0.0L);
    // Without the request the same call completes.
    EXPECT_EQ(Svd(A, {}).result, 1);
    W = A;
    EXPECT_EQ(MatRank(W, 40, 30), 30.0L);
}

// A stop requested while the decomposition runs ends it early, alone and on a pool.  The
// matrix is large enough that the request comes long before the work could be done.
TEST(StopRequest, StopDuringTheDecompositionReturnsZero) {
    const RCOMat A = testmat::Generate(Kind::Random, 400, 400, 9);
    for (unsigned threads : {0u, 2u}) {
        std::unique_ptr<ThreadPool> pool =
            threads ? std::make_unique<ThreadPool>(threads) : nullptr;
        std::stop_source source;
        const Exec exec{source.get_token(), pool.get()};
        auto run = std::async(std::launch::async, [&] { return Svd(A, exec).result; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source.request_stop();
        EXPECT_EQ(run.get(), 0) << threads << " threads";
    }
}

}  // namespace
