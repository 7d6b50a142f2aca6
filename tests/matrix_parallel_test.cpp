// The parallel kernels give the bits of one thread at any thread count: the product (blocks
// of rows), the inverse's and the determinant's elimination updates and the inverse's solves,
// and QR's reflections, on random matrices large enough to be split and on the test-matrix
// table; and the thread count changes no status either.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "matrix.h"
#include "matrix_test_matrices.h"
#include "matrix_test_util.h"
#include "thread_pool.h"

namespace {

using qm_test::SameBits;

struct Outputs {
    RCOMat product, inverse, inverseFactors, qr, q;
    Extended det = 0;
    std::int32_t inverseStatus = 0;
};

Outputs RunAll(const RCOMat& A, const RCOMat& B, ThreadPool* pool) {
    const Exec exec{{}, pool};
    const auto n = static_cast<std::int32_t>(A.size());
    Outputs out;
    MatMultiply(A, B, out.product, exec);
    out.inverseFactors = A;
    MatInverse(out.inverseFactors, out.inverse, exec);
    out.inverseStatus = MatrixError;
    RCOMat work = A;
    out.det = MatDeterminant(work, n, exec);
    out.qr = A;
    out.q = qm_test::Filled(n, n);
    MatQR(out.qr, n, n, out.q, exec);
    return out;
}

void ExpectSame(const Outputs& one, const Outputs& many, const std::string& what) {
    EXPECT_TRUE(SameBits(one.product, many.product)) << what << ": product";
    EXPECT_TRUE(SameBits(one.inverse, many.inverse)) << what << ": inverse";
    EXPECT_TRUE(SameBits(one.inverseFactors, many.inverseFactors)) << what << ": factors";
    EXPECT_EQ(one.inverseStatus, many.inverseStatus) << what;
    EXPECT_TRUE(SameBits(one.det, many.det)) << what << ": determinant";
    EXPECT_TRUE(SameBits(one.qr, many.qr)) << what << ": R";
    EXPECT_TRUE(SameBits(one.q, many.q)) << what << ": Q";
}

TEST(ParallelKernels, SameBitsAtAnyThreadCount) {
    std::mt19937_64 rng(0x9A7A11E1);
    std::vector<std::pair<std::string, std::pair<RCOMat, RCOMat>>> inputs;
    for (std::int32_t n : {1, 2, 31, 130, 201})
        inputs.push_back({"Random" + std::to_string(n),
                          {qm_test::Random(rng, n, n), qm_test::Random(rng, n, n)}});
    for (testmat::Kind kind :
         {testmat::Kind::Graded, testmat::Kind::RankDeficient, testmat::Kind::IllConditioned,
          testmat::Kind::Zero, testmat::Kind::Identity})
        inputs.push_back(
            {testmat::KindName(kind),
             {testmat::Generate(kind, 150, 150, 7), testmat::Generate(kind, 150, 150, 8)}});
    // Ties between equal pivot candidates in different blocks of rows: the first must win.
    RCOMat ties = qm_test::Filled(140, 140, 1.0L);
    for (std::int32_t i = 0; i < 140; ++i) ties[i][i] = 2.0L + (i % 3);
    inputs.push_back({"EqualPivots", {ties, ties}});

    for (const auto& [name, ab] : inputs) {
        const Outputs one = RunAll(ab.first, ab.second, nullptr);
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            ThreadPool pool(threads);
            ExpectSame(one, RunAll(ab.first, ab.second, &pool),
                       name + " at " + std::to_string(threads) + " threads");
        }
    }
}

// A command on the pool from inside another pool task (the automatic run) still splits its
// kernels and still gives the same bits.
TEST(ParallelKernels, NestedInAPoolTask) {
    std::mt19937_64 rng(42);
    const RCOMat A = qm_test::Random(rng, 160, 160), B = qm_test::Random(rng, 160, 160);
    const Outputs one = RunAll(A, B, nullptr);
    ThreadPool pool(2);
    Outputs nested;
    pool.Submit([&] { nested = RunAll(A, B, &pool); }).get();
    ExpectSame(one, nested, "nested");
}

}  // namespace
