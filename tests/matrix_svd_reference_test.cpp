// MatSVD against a plain, step-by-step transcription of its algorithm: 1-based, on the
// matrices themselves in their natural orientation, one element operation per statement and
// none of the fast routine's working copies, column blocking or staging.  Both perform the
// same operations in the same order on every element, so the results must agree bit for bit
// (S, U, V and the result code), on converged, exhausted and faulted runs alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matrix.h"
#include "matrix_test_matrices.h"
#include "matrix_test_util.h"

namespace {

using testmat::Kind;

struct PlainRotation {
    Extended c, s, r;
};

// Builds the plane rotation that maps (a, b) to (r, 0), with c = a/r and s = b/r; r takes the sign
// of the argument larger in magnitude (b on a tie), so (3, -4) gives r = -5, c = -0.6, s = 0.8,
// and (0, 0) gives the identity with r = 0.
PlainRotation PlainMakeRotation(Extended a, Extended b) {
    if (a == 0 && b == 0) return {1, 0, 0};
    Extended r;
    const Extended big = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    // Infinite or NaN arguments and magnitudes in [2^-8191, 2^8191) are squared directly, so inf
    // and NaN spread as in the library; only values outside that range are scaled first.
    if (!std::isfinite(big) || (big >= 0x1p-8191L && big < 0x1p8191L)) {
        r = std::sqrt(a * a + b * b);
    } else {
        // Scaling by a power of two is exact, so as and bs keep every bit of a and b, the larger
        // has magnitude in [1, 2), and the result is scaled back by the same 2^k.
        const int k = std::ilogb(big);  // big = f * 2^k, 1 <= f < 2
        const Extended as = std::ldexp(a, -k);
        const Extended bs = std::ldexp(b, -k);
        r = std::ldexp(std::sqrt(as * as + bs * bs), k);
    }
    const Extended roe = std::fabs(a) > std::fabs(b) ? a : b;
    if (roe < 0) r = -r;
    return {a / r, b / r, r};
}

// The plain transcription.  A(i, j), U(i, j), V(i, j) are 1-based views of the caller's
// matrices; V is built untransposed and transposed at the end.
std::int32_t PlainSvd(RCOMat& Am, RCOMat& Um, RCOMat& Vm, Extended eps, std::int32_t m,
                      std::int32_t n) {
    // An empty shape returns success without touching any matrix.
    if (m < 1 || n < 1) return 1;
    const auto A = [&Am](int i, int j) -> Extended& { return Am[i - 1][j - 1]; };
    const auto U = [&Um](int i, int j) -> Extended& { return Um[i - 1][j - 1]; };
    const auto V = [&Vm](int i, int j) -> Extended& { return Vm[i - 1][j - 1]; };
    // An identity rotation is skipped, so the two columns are left exactly as they are instead of
    // being recomputed; the identity-rotation inputs compare this with the library.
    const auto rotateU = [&](int x, int y, Extended c, Extended s) {
        if (c == 1 && s == 0) return;
        for (int i = 1; i <= m; ++i) {
            const Extended t = c * U(i, x) + s * U(i, y);
            U(i, y) = -s * U(i, x) + c * U(i, y);
            U(i, x) = t;
        }
    };
    const auto rotateV = [&](int x, int y, Extended c, Extended s) {
        if (c == 1 && s == 0) return;
        for (int i = 1; i <= n; ++i) {
            const Extended t = c * V(i, x) + s * V(i, y);
            V(i, y) = -s * V(i, x) + c * V(i, y);
            V(i, x) = t;
        }
    };

    // 1. Entry.
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j) U(i, j) = 0;
    // nct column and nrt row Householder reflections; for m = 4, n = 7: nct = 3, nrt = 4, lu = 4.
    // The work vectors are 1-based and reach index max(m, n).
    const int nct = std::min(m - 1, n);
    const int nrt = std::max(0, std::min(n - 2, m));
    const int lu = std::max(nct, nrt);
    const int len = std::max(m, n) + 1;
    std::vector<Extended> s(len), e(len), w(len);
    const int ncu = std::min(m, n);

    // 2. Bidiagonalisation.
    for (int l = 1; l <= lu; ++l) {
        // Column reflection: s[l] takes the norm of column l from row l down, signed like A(l, l);
        // the column is divided by it and A(l, l) raised by 1, leaving the Householder vector in
        // place. For a column (3, 4): s = 5, the column becomes (0.6, 0.8), A(l, l) = 1.6, and the
        // diagonal entry kept is -5.
        if (l <= nct) {
            Extended sum = 0;
            for (int i = l; i <= m; ++i) sum = sum + A(i, l) * A(i, l);
            s[l] = std::sqrt(sum);
            if (s[l] != 0) {
                if (A(l, l) != 0) s[l] = A(l, l) < 0 ? -std::fabs(s[l]) : std::fabs(s[l]);
                for (int i = l; i <= m; ++i) A(i, l) = A(i, l) / s[l];
                A(l, l) = A(l, l) + 1;
            }
            s[l] = -s[l];
        }
        // Each later column is reflected with t = -(u . a_j) / u_l, and row l of the result is
        // collected in e for the row reflection.
        for (int j = l + 1; j <= n; ++j) {
            if (l <= nct && s[l] != 0) {
                Extended sum = 0;
                for (int i = l; i <= m; ++i) sum = sum + A(i, l) * A(i, j);
                const Extended t = -sum / A(l, l);
                for (int i = l; i <= m; ++i) A(i, j) = A(i, j) + t * A(i, l);
            }
            e[j] = A(l, j);
        }
        if (l <= nct)
            for (int i = l; i <= m; ++i) U(i, l) = A(i, l);
        // Row reflection on e[l+1..n], built like the column one; w holds the trailing rows times
        // that vector for the rank-one update of A.
        if (l <= nrt) {
            Extended sum = 0;
            for (int j = l + 1; j <= n; ++j) sum = sum + e[j] * e[j];
            e[l] = std::sqrt(sum);
            if (e[l] != 0) {
                if (e[l + 1] != 0) e[l] = e[l + 1] < 0 ? -std::fabs(e[l]) : std::fabs(e[l]);
                for (int j = l + 1; j <= n; ++j) e[j] = e[j] / e[l];
                e[l + 1] = e[l + 1] + 1;
            }
            e[l] = -e[l];
            // With no rows below l (l + 1 > m) or a zero vector there is nothing to update.
            if (l + 1 <= m && e[l] != 0) {
                for (int i = l + 1; i <= m; ++i) w[i] = 0;
                for (int j = l + 1; j <= n; ++j)
                    for (int i = l + 1; i <= m; ++i) w[i] = w[i] + e[j] * A(i, j);
                for (int j = l + 1; j <= n; ++j)
                    for (int i = l + 1; i <= m; ++i) A(i, j) = A(i, j) - w[i] * e[j] / e[l + 1];
            }
            // The row Householder vector is kept in column l of V for step 5.
            for (int i = l + 1; i <= n; ++i) V(i, l) = e[i];
        }
    }

    // 3. The bidiagonal matrix of order p.
    int p = std::min(n, m + 1);
    // Completes the bidiagonal of order p; for m = 2, n = 3: p = 3, nct = nrt = 1, s[2] = A(2, 2),
    // s[3] = 0 because m < p, e[2] = A(2, 3), e[3] = 0.
    if (nct < n) s[nct + 1] = A(nct + 1, nct + 1);
    if (m < p) s[p] = 0;
    if (nrt + 1 < p) e[nrt + 1] = A(nrt + 1, p);
    e[p] = 0;

    // 4. Generate U.
    for (int j = nct + 1; j <= ncu; ++j) {
        for (int i = 1; i <= m; ++i) U(i, j) = 0;
        U(j, j) = 1;
    }
    for (int l = nct; l >= 1; --l) {
        if (s[l] != 0) {
            for (int j = l + 1; j <= ncu; ++j) {
                Extended sum = 0;
                // The division by U(l, l) sits on every term of the sum; taking it out of the loop
                // would change the rounding and the bit-for-bit comparison would fail.
                for (int i = l; i <= m; ++i) sum = sum + U(i, l) * U(i, j) / U(l, l);
                const Extended t = -sum;
                for (int i = l; i <= m; ++i) U(i, j) = U(i, j) + t * U(i, l);
            }
            for (int i = l; i <= m; ++i) U(i, l) = -U(i, l);
            U(l, l) = U(l, l) + 1;
            for (int i = 1; i <= l - 1; ++i) U(i, l) = 0;
        } else {
            for (int i = 1; i <= m; ++i) U(i, l) = 0;
            U(l, l) = 1;
        }
    }

    // 5. Generate V.
    for (int l = n; l >= 1; --l) {
        // Reflections act on rows l+1..n only, so column l of V is reset to the l-th identity
        // column afterwards in every case.
        if (l <= nrt && e[l] != 0) {
            for (int j = l + 1; j <= n; ++j) {
                Extended sum = 0;
                for (int i = l + 1; i <= n; ++i) sum = sum + V(i, l) * V(i, j) / V(l + 1, l);
                const Extended t = -sum;
                for (int i = l + 1; i <= n; ++i) V(i, j) = V(i, j) + t * V(i, l);
            }
        }
        for (int i = 1; i <= n; ++i) V(i, l) = 0;
        V(l, l) = 1;
    }

    // 6.
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) A(i, j) = 0;
    // mm is the original order, the limit for sorting; budget counts QR steps for the value being
    // found and is reset to 60 each time one converges.
    const int mm = p;
    int budget = 60;

    // Every exit goes through finish: s and e are written back into the zeroed A as a bidiagonal
    // (the superdiagonal is 0 unless the run stopped early), the extra superdiagonal element when
    // m < n included, and V is transposed in place.
    const auto finish = [&](std::int32_t result) {
        for (int i = 1; i <= ncu - 1; ++i) {
            A(i, i) = s[i];
            A(i, i + 1) = e[i];
        }
        A(ncu, ncu) = s[ncu];
        if (m < n) A(ncu, ncu + 1) = e[ncu];
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j) std::swap(V(i, j), V(j, i));
        return result;
    };

    // 7. Main loop.
    for (;;) {
        // All values converged.
        if (p == 0) return finish(1);
        // The budget is spent or a fault flag is set; the partial decomposition is written and 0
        // returned, which also ends runs on inf or NaN.
        if (budget == 0 || std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO))
            return finish(0);
        // Searches down from p-1 for a negligible superdiagonal element, |e[l]| <= eps(|s[l]| +
        // |s[l+1]|), setting it to 0; with eps = 0 only exact zeros stop the search.
        int l = p - 1;
        while (l != 0 && e[l] != 0) {
            if (std::fabs(e[l]) <= eps * (std::fabs(s[l]) + std::fabs(s[l + 1])))
                e[l] = 0;
            else
                l = l - 1;
        }
        // s[p] has converged: it is made non-negative by negating column p of V, then moved down
        // past smaller values up to position mm.
        if (l == p - 1) {
            if (s[p] < 0) {
                s[p] = -s[p];
                for (int i = 1; i <= n; ++i) V(i, p) = -V(i, p);
            }
            l = p;
            while (l != mm && s[l] < s[l + 1]) {
                std::swap(s[l], s[l + 1]);
                // The swaps of s always happen, but V has only n columns and U only m, so columns
                // beyond them are not swapped.
                if (l < n)
                    for (int i = 1; i <= n; ++i) std::swap(V(i, l), V(i, l + 1));
                if (l < m)
                    for (int i = 1; i <= m; ++i) std::swap(U(i, l), U(i, l + 1));
                l = l + 1;
            }
            budget = 60;
            p = p - 1;
            continue;
        }
        // Searches l+1..p for a negligible diagonal element, measured against its neighbouring
        // superdiagonal elements.
        int ls = p;
        while (ls > l && s[ls] != 0) {
            Extended test = 0;
            if (ls != p) test = std::fabs(e[ls]);
            if (ls != l + 1) test = test + std::fabs(e[ls - 1]);
            if (std::fabs(s[ls]) <= eps * test)
                s[ls] = 0;
            else
                ls = ls - 1;
        }
        // No zero on the diagonal: one implicit shifted QR step on the block l+1..p.
        if (ls == l) {
            l = l + 1;
            // Dividing by the largest of the five entries used keeps the shift's squares and
            // products within range.
            Extended scale = std::fabs(s[p]);
            for (Extended v : {s[p - 1], e[p - 1], s[l], e[l]})
                if (std::fabs(v) > scale) scale = std::fabs(v);
            const Extended sm = s[p] / scale;
            const Extended smm1 = s[p - 1] / scale;
            const Extended emm1 = e[p - 1] / scale;
            const Extended sl = s[l] / scale;
            const Extended el = e[l] / scale;
            // shift = q / (b + sign(b) sqrt(b^2 + q)), the cancellation-free form; for sm = smm1 =
            // emm1 = 1: b = 0.5, q = 1, shift = 1 / (0.5 + sqrt(1.25)) = 0.618.
            const Extended b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2;
            const Extended q = (sm * emm1) * (sm * emm1);
            Extended shift = 0;
            if (b != 0 || q != 0) {
                shift = std::sqrt(b * b + q);
                if (b < 0) shift = -shift;
                shift = q / (b + shift);
            }
            Extended f = (sl + sm) * (sl - sm) - shift;
            Extended g = sl * el;
            // Bulge chase: a rotation from the right on columns k, k+1 of V, then one from the
            // left on U, whose k < m guard covers a wide matrix, where p = m + 1.
            for (int k = l; k <= p - 1; ++k) {
                PlainRotation rot = PlainMakeRotation(f, g);
                if (k != l) e[k - 1] = rot.r;
                f = rot.c * s[k] + rot.s * e[k];
                e[k] = rot.c * e[k] - rot.s * s[k];
                g = rot.s * s[k + 1];
                s[k + 1] = rot.c * s[k + 1];
                rotateV(k, k + 1, rot.c, rot.s);
                rot = PlainMakeRotation(f, g);
                s[k] = rot.r;
                f = rot.c * e[k] + rot.s * s[k + 1];
                s[k + 1] = -rot.s * e[k] + rot.c * s[k + 1];
                g = rot.s * e[k + 1];
                e[k + 1] = rot.c * e[k + 1];
                if (k < m) rotateU(k, k + 1, rot.c, rot.s);
            }
            e[p - 1] = f;
            // Only QR steps use up the budget; the two deflation sweeps below do not.
            budget = budget - 1;
        } else if (ls == p) {
            l = l + 1;
            Extended f = e[p - 1];
            e[p - 1] = 0;
            for (int k = p - 1; k >= l; --k) {
                const PlainRotation rot = PlainMakeRotation(s[k], f);
                s[k] = rot.r;
                if (k != l) {
                    f = -rot.s * e[k - 1];
                    e[k - 1] = rot.c * e[k - 1];
                }
                rotateV(k, p, rot.c, rot.s);
            }
        } else {
            // s[ls] is 0: e[ls] is chased along row ls with rotations of U against column ls.
            l = ls + 1;
            Extended f = e[l - 1];
            e[l - 1] = 0;
            for (int k = l; k <= p; ++k) {
                const PlainRotation rot = PlainMakeRotation(s[k], f);
                s[k] = rot.r;
                f = -rot.s * e[k];
                e[k] = rot.c * e[k];
                rotateU(k, l - 1, rot.c, rot.s);
            }
        }
    }
}

struct Outcome {
    RCOMat S, U, V;
    std::int32_t result;
    int faults;
};

// A is copied into S because the routine overwrites it; the flags are cleared before the call so
// that PlainSvd's own flag test and the recorded faults see only this run, and cleared after so
// the next run starts clean.
template <typename Svd>
Outcome Run(Svd svd, const RCOMat& A, Extended eps) {
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(A[0].size());
    Outcome o{A, qm_test::Filled(m, m), qm_test::Filled(n, n), -1, 0};
    std::feclearexcept(FE_ALL_EXCEPT);
    o.result = svd(o.S, o.U, o.V, eps, m, n);
    o.faults = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    std::feclearexcept(FE_ALL_EXCEPT);
    return o;
}

Outcome RunPlain(const RCOMat& A, Extended eps) {
    return Run(PlainSvd, A, eps);
}

// Adapts MatSVD, called without a run context, to the same signature as PlainSvd.
Outcome RunLibrary(const RCOMat& A, Extended eps) {
    return Run([](RCOMat& S, RCOMat& U, RCOMat& V, Extended e, std::int32_t m,
                  std::int32_t n) { return MatSVD(S, U, V, e, m, n); },
               A, eps);
}

::testing::AssertionResult SameOutcome(const Outcome& got, const Outcome& want) {
    // Checks run in this order so the message names the first difference: result code, fault
    // flags, then S, U, V.
    if (got.result != want.result)
        return ::testing::AssertionFailure()
               << "result " << got.result << ", plain algorithm " << want.result;
    if (got.faults != want.faults)
        return ::testing::AssertionFailure()
               << "fault flags " << got.faults << ", plain algorithm " << want.faults;
    if (!qm_test::SameBits(got.S, want.S)) return ::testing::AssertionFailure() << "S differs";
    if (!qm_test::SameBits(got.U, want.U)) return ::testing::AssertionFailure() << "U differs";
    if (!qm_test::SameBits(got.V, want.V)) return ::testing::AssertionFailure() << "V differs";
    return ::testing::AssertionSuccess();
}

// The inputs every bit-exactness test runs: seeded random matrices of every kind of shape,
// the table of test matrices, and a few that take the rarer paths (deflation of a zero
// value, splits, tiny and huge rotations, an exhausted budget, a fault).
struct Input {
    std::string name;
    RCOMat A;
    Extended eps;
};

std::vector<Input> Inputs() {
    std::vector<Input> in;
    // A fixed seed makes every run draw the same matrices.
    std::mt19937_64 rng(0x5bd1e995);
    const testmat::Shape randomShapes[] = {{1, 1},  {1, 2},  {2, 1},   {1, 9},   {9, 1},
                                           {2, 2},  {3, 3},  {4, 7},   {7, 4},   {8, 8},
                                           {16, 5}, {5, 16}, {19, 19}, {37, 23}, {23, 37}};
    for (const auto& [m, n] : randomShapes)
        for (int rep = 0; rep < 3; ++rep)
            in.push_back({"random " + std::to_string(m) + "x" + std::to_string(n) + " #" +
                              std::to_string(rep),
                          qm_test::Random(rng, m, n), 1e-15L});
    const testmat::Shape tableShapes[] = {{1, 1}, {2, 2}, {3, 3},   {5, 5},   {1, 6},  {6, 1},
                                          {5, 3}, {3, 5}, {10, 10}, {40, 25}, {25, 40}};
    const Kind kinds[] = {Kind::Random,         Kind::Graded, Kind::RankDeficient,
                          Kind::IllConditioned, Kind::Zero,   Kind::Identity};
    // Each shape and kind runs with the tolerance the commands pass and with the unit roundoff of
    // extended; the seed depends on the shape only, e.g. 7919 * 5 + 3 for 5x3.
    for (const auto& [m, n] : tableShapes)
        for (Kind k : kinds)
            for (Extended eps : {1e-15L, 0x1p-64L})
                in.push_back({std::string(testmat::KindName(k)) + " " + std::to_string(m) + "x" +
                                  std::to_string(n) + (eps == 1e-15L ? " command" : " full"),
                              testmat::Generate(k, m, n, 7919u * m + n), eps});
    // The square 40x40 with ones in the first column and last row.
    RCOMat ones = testmat::Make(40, 40);
    for (int i = 0; i < 40; ++i) ones[i][0] = ones[39][i] = 1;
    in.push_back({"ones in first column and last row", ones, 1e-15L});
    // An element of 1e-4000, whose square is below the extended range, exercises the scaled
    // rotations.
    in.push_back({"tiny 2x3", {{0, 1e-4000L, 0}, {50, 0, 10}}, 1e-15L});
    // Bidiagonal values near the top of the range, whose squares the rotations must not form
    // unscaled.
    in.push_back({"huge bidiagonal",
                  {{1e2466L, 5e2465L, 0}, {0, 1e2466L, 1e2466L / 3}, {0, 0, 1e2466L}},
                  1e-15L});
    // A zero on the diagonal inside the matrix takes the upward-chase and split paths.
    in.push_back({"zero inside the diagonal",
                  {{1, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 4, 5}, {0, 0, 0, 6}},
                  1e-15L});
    in.push_back({"zero last value", {{1, 2, 0}, {0, 3, 4}, {0, 0, 0}}, 1e-15L});
    in.push_back({"rank one", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, 1e-15L});
    // With eps = 0 only exact zeros deflate, so the budget of 60 runs out.
    in.push_back({"budget runs out", testmat::Generate(Kind::Random, 6, 6, 1), 0.0L});
    // Products in the bulge chase that underflow to 0 give identity rotations, which leave
    // their columns alone: first in a QR step that changes nothing until the budget runs out,
    // then inside a longer step.
    in.push_back({"identity rotations only", {{1e-10L, 1e-4945L}, {0, 3}}, 0.0L});
    in.push_back({"identity rotation inside a QR step",
                  {{1.99289274016799655708e-20L, 1.79981376640265189339e-1240L, 0, 0},
                   {0, 1.43084236335927794679e-1240L, 0.564831837990903862234L, 0},
                   {0, 0, 6.85521340065599615925e-1241L, 1.05065963457817668216e-1240L},
                   {0, 0, 0, 1.50044709825729016827e-3700L}},
                  0.0L});
    // Sums of squares overflow, so both routines end with 0 and FE_OVERFLOW raised.
    in.push_back({"overflow", {{1e4000L, 2e4000L, 1}, {3e4000L, 1, 1e4000L}, {1, 1, 1}}, 1e-15L});
    in.push_back({"NaN", {{1, 2}, {std::numeric_limits<Extended>::quiet_NaN(), 4}}, 1e-15L});
    return in;
}

// The library's result is compared with the plain transcription on every input, the failing input
// named in the message.
TEST(SvdAgainstPlainAlgorithm, SameBitsOnEveryInput) {
    for (const Input& input : Inputs())
        EXPECT_TRUE(SameOutcome(RunLibrary(input.A, input.eps), RunPlain(input.A, input.eps)))
            << input.name;
}

// The values alone take the decomposition's S bit for bit, with its result code and faults.
TEST(SingularValuesAlone, SameBitsAsTheDecomposition) {
    // The values-only routine is held to the same result code, faults and S as the full
    // decomposition on every input.
    for (const Input& input : Inputs()) {
        const auto m = static_cast<std::int32_t>(input.A.size());
        const auto n = static_cast<std::int32_t>(input.A[0].size());
        const Outcome full = RunLibrary(input.A, input.eps);
        // S starts as A, as in Run; U and V are not passed.
        RCOMat S = input.A;
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::int32_t result = MatSingularValues(S, input.eps, m, n);
        const int faults = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(result, full.result) << input.name;
        EXPECT_EQ(faults, full.faults) << input.name;
        EXPECT_TRUE(qm_test::SameBits(S, full.S)) << input.name;
    }
}

}  // namespace
